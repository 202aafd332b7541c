// Drives the real main window offscreen: clicks, keys, drops through Qt's
// own drag-and-drop delivery, and the error box.
#include <qpa/qplatformdrag.h>
#include <qpa/qwindowsysteminterface.h>

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFontInfo>
#include <QDesktopServices>
#include <QMessageBox>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScreen>
#include <QScopeGuard>
#include <QScrollBar>
#include <QStyleHints>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QUrl>
#include <sys/prctl.h>
#include <algorithm>
#include <filesystem>
#include <functional>

#include "Unit_main.h"
#include "error_box.h"
#include "maker.h"
#include "open_hit.h"
#include "test_support.h"
#include "walk_recording.h"

using textsearch::testing::TempFolder;
using textsearch::ui::TForm_main;
using textsearch::ui::TResultsBox;
using textsearch::ui::kMakerHomePage;

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

QUrl MakersPage() { return QUrl(QString::fromUtf16(kMakerHomePage.data(), kMakerHomePage.size())); }

QStringList MemoLines(const TForm_main& window) {
    const QString text = window.mmo1->toPlainText();
    return text.isEmpty() ? QStringList() : text.split(QLatin1Char('\n'));
}

// What an error box showed.
struct ShownBox {
    bool shown = false;
    QString title, text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QList<QAbstractButton*>::size_type buttons = 0;
};

// Closes the next modal message box as soon as it shows, noting what it said.
void CatchNextErrorBox(ShownBox& seen) {
    QTimer::singleShot(0, [&seen] {
        std::function<void()> poll;
        poll = [&seen, &poll] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (box == nullptr) {
                QTimer::singleShot(10, poll);
                return;
            }
            seen = {true, box->windowTitle(), box->text(), box->icon(), box->buttons().size()};
            box->accept();
        };
        poll();
    });
}


// A session bus of the test's own, which starts no service: only what a
// test puts on it answers there.
class PrivateSessionBus {
public:
    PrivateSessionBus() {
        QFile config(folder_.filePath(QStringLiteral("bus.conf")));
        if (!config.open(QIODevice::WriteOnly)) return;
        // Written out here: moc does not read raw string literals.
        config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                    " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                    "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                                    "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                    "<allow eavesdrop=\"true\"/><allow own=\"*\"/>"
                                    "</policy></busconfig>\n")
                         .arg(folder_.path())
                         .toUtf8());
        config.close();
        daemon_.start(QStringLiteral("dbus-daemon"),
                      {QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                       QStringLiteral("--config-file=") + config.fileName()});
        if (daemon_.waitForStarted() && daemon_.waitForReadyRead()) address_ = daemon_.readLine().trimmed();
    }
    ~PrivateSessionBus() {
        daemon_.kill();
        daemon_.waitForFinished();
    }
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;

    // Empty when the bus did not start.
    const QByteArray& address() const { return address_; }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QByteArray address_;
};

// A file manager as the desktop's bus knows one: it notes what it is asked
// to show.
class FileManagerStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

public:
    QList<QStringList> shown;

public slots:
    void ShowItems(const QStringList& uris, const QString& /*startupId*/) { shown.append(uris); }
};

// What the results box's menu showed, to the eye and to assistive technology.
struct ShownMenu {
    bool shown = false;
    QStringList words;  // a separator is empty
    QList<bool> enabled;  // of the items, separators left out
    QStringList names;    // as assistive technology reads them
    QList<QAccessible::Role> roles;
};

ShownMenu ReadMenu(QMenu* menu) {
    ShownMenu seen;
    seen.shown = true;
    for (const QAction* action : menu->actions()) {
        seen.words.append(action->isSeparator() ? QString() : action->text());
        if (!action->isSeparator()) seen.enabled.append(action->isEnabled());
    }
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(menu);
    for (int i = 0; accessible != nullptr && i < accessible->childCount(); ++i) {
        QAccessibleInterface* item = accessible->child(i);
        seen.roles.append(item->role());
        seen.names.append(item->text(QAccessible::Name));
    }
    return seen;
}

// Calls `open`, which shows a menu and returns once it is closed; while the
// menu shows, notes it and then presses `keys` in it.
ShownMenu WithMenu(const std::function<void()>& open, const QList<Qt::Key>& keys) {
    ShownMenu seen;
    std::function<void()> poll = [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (menu == nullptr) {
            QTimer::singleShot(10, poll);
            return;
        }
        seen = ReadMenu(menu);
        for (const Qt::Key key : keys) QTest::keyClick(menu, key);
    };
    QTimer::singleShot(0, poll);
    open();
    return seen;
}

// The bytes of the local file a file URL names.
QByteArray BytesNamed(const QUrl& url) {
    return QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
}

}  // namespace

class WindowTest : public QObject {
    Q_OBJECT

public slots:
    void OpenUrl(const QUrl& url) { openedUrls.append(url); }

private:
    std::unique_ptr<TForm_main> window;
    QList<QUrl> openedUrls;
    std::unique_ptr<PrivateSessionBus> bus;

    // A right click on line `line` of the results box (or below the last
    // one), as the desktop delivers it; the menu it shows is read, then
    // `keys` are pressed in it.
    ShownMenu RightClickOnLine(int line, const QList<Qt::Key>& keys = {Qt::Key_Escape}) {
        QWidget* viewport = window->mmo1->viewport();
        const QPoint inBox(30, 4 + window->mmo1->fontMetrics().height() * line + window->mmo1->fontMetrics().height() / 2);
        const QPoint inWindow = viewport->mapTo(window.get(), inBox);
        const QPoint global = viewport->mapToGlobal(inBox);
        QWindow* handle = window->windowHandle();
        return WithMenu(
            [&] {
                QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                    handle, inWindow, global, Qt::RightButton, Qt::RightButton, QEvent::MouseButtonPress);
                QWindowSystemInterface::handleMouseEvent<QWindowSystemInterface::SynchronousDelivery>(
                    handle, inWindow, global, Qt::NoButton, Qt::RightButton, QEvent::MouseButtonRelease);
            },
            keys);
    }

    // The menu from the keyboard, the results box having the focus.
    ShownMenu MenuKey(Qt::Key key, Qt::KeyboardModifiers modifiers, const QList<Qt::Key>& keys = {Qt::Key_Escape}) {
        window->mmo1->setFocus();
        return WithMenu(
            [&] {
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                    window->windowHandle(), QEvent::KeyPress, key, modifiers);
                QWindowSystemInterface::handleKeyEvent<QWindowSystemInterface::SynchronousDelivery>(
                    window->windowHandle(), QEvent::KeyRelease, key, modifiers);
            },
            keys);
    }

    // The line of the results box that holds `path`, whose bytes need not be UTF-8.
    int LineOf(const std::string& path) {
        return static_cast<int>(MemoLines(*window).indexOf(QString::fromStdU16String(textsearch::TextFromHostBytes(path))));
    }

    void Search(const std::string& folder, const QString& text, bool utf8 = false, bool ignoreCase = false) {
        window->edt1->setText(Q(folder));
        window->edt3->setText(text);
        window->chk1->setChecked(utf8);
        window->chk2->setChecked(ignoreCase);
        QTest::mouseClick(window->btn1, Qt::LeftButton);
    }

    // A drag over `point` of the window, then the drop, the way the desktop
    // delivers them. Returns whether the drop was taken.
    bool DropAt(QPoint point, const QList<QUrl>& urls) {
        QMimeData data;
        data.setUrls(urls);
        QWindow* handle = window->windowHandle();
        QWindowSystemInterface::handleDrag(handle, &data, point, Qt::CopyAction, Qt::LeftButton, {});
        const auto response =
            QWindowSystemInterface::handleDrop(handle, &data, point, Qt::CopyAction, Qt::LeftButton, {});
        QApplication::processEvents();
        return response.isAccepted();
    }

    QPoint CentreOf(QWidget* widget) { return widget->mapTo(window.get(), widget->rect().center()); }

private slots:
    void initTestCase() {
        // Before anything asks for the session bus: from then on it is this one.
        bus = std::make_unique<PrivateSessionBus>();
        QVERIFY2(!bus->address().isEmpty(), "dbus-daemon did not start");
        qputenv("DBUS_SESSION_BUS_ADDRESS", bus->address());
        QVERIFY(QDBusConnection::sessionBus().isConnected());
        QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "OpenUrl");
    }

    void cleanupTestCase() {
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        bus.reset();
    }

    void init() {
        window = std::make_unique<TForm_main>();
        textsearch::ui::Form_main = window.get();
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        openedUrls.clear();
    }

    void cleanup() {
        textsearch::ui::Form_main = nullptr;
        window.reset();
    }

    void stateAtStart() {
        QCOMPARE(window->windowTitle(), QStringLiteral("岚舟文本文件搜索工具"));
        QCOMPARE(window->size(), QSize(680, 442));
        const QRect desktop = window->screen()->availableGeometry();
        QVERIFY(qAbs(window->frameGeometry().center().x() - desktop.center().x()) <= 1);
        QVERIFY(qAbs(window->frameGeometry().center().y() - desktop.center().y()) <= 1);
        QCOMPARE(window->edt1->text(), QString());
        QCOMPARE(window->edt2->text(), QStringLiteral("*.*"));
        QCOMPARE(window->edt3->text(), QString());
        QVERIFY(!window->chk1->isChecked());
        QVERIFY(!window->chk2->isChecked());
        QCOMPARE(window->chk1->text(), QStringLiteral("UTF8"));
        QCOMPARE(window->chk2->text(), QStringLiteral("大小写不区分"));
        QCOMPARE(window->btn1->text(), QStringLiteral("搜索"));
        QCOMPARE(window->mmo1->toPlainText(), QString());
        QCOMPARE(QApplication::focusWidget(), window->edt1);
        QCOMPARE(window->dp1->geometry(), QRect(0, 0, 680, 165));
        QCOMPARE(window->mmo1->geometry(), QRect(0, 165, 680, 277));
        QCOMPARE(window->edt1->geometry(), QRect(96, 8, 365, 24));
        QCOMPARE(window->btn1->geometry(), QRect(536, 44, 113, 45));
        QCOMPARE(window->font().family(), QStringLiteral("宋体"));
        QCOMPARE(QFontInfo(window->font()).pixelSize(), 16);
        QCOMPARE(window->lbl5->cursor().shape(), Qt::PointingHandCursor);
        QVERIFY(window->lbl5->font().underline());
        QVERIFY(window->lbl4->font().italic());
    }

    void tabOrder() {
        const QList<QWidget*> expected{window->edt2, window->edt3, window->chk1, window->chk2,
                                       window->btn1, window->mmo1, window->edt1};
        for (QWidget* next : expected) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // Links below the folder onto the machine's proc, sysfs and devices, as
    // a search of / meets them: not entered, and the search ends. This
    // program's own name, set to the text, would be found in proc if it were.
    void kernelFileSystemsBelowTheFolderAreNotEntered() {
        TempFolder tree;
        tree.Write("a.txt", "Probe41");
        for (const char* system : {"/proc", "/sys", "/dev"}) {
            if (std::filesystem::exists(system))
                std::filesystem::create_directory_symlink(system, tree / (system + 1));
        }
        char ownName[17] = {};
        prctl(PR_GET_NAME, ownName);
        prctl(PR_SET_NAME, "Probe41");
        const auto restoreName = qScopeGuard([&ownName] { prctl(PR_SET_NAME, ownName); });
        window->edt2->setText(QStringLiteral("*.*"));
        Search(tree.path(), QStringLiteral("Probe41"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void searchThroughAClick() {
        TempFolder tree;
        tree.Write("a.txt", "needle");
        tree.Write("s/b.log", "a needle");
        tree.Write("s/c.txt", "hay");
        tree.Write("d.txt", "NEEDLE");
        window->edt2->setText(QStringLiteral(".txt;.log"));
        Search(tree.path(), QStringLiteral("needle"));
        QStringList lines = MemoLines(*window);
        lines.sort();
        QCOMPARE(lines, (QStringList{Q(tree / "a.txt"), Q(tree / "s/b.log")}));
        // Focus stays where it was, and nothing else is shown.
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void hitsComeInWalkOrder() {
        TempFolder tree;
        for (const char* name : {"x1.txt", "x2.txt", "sub/x3.txt", "sub/deeper/x4.txt", "x5.txt"}) {
            tree.Write(name, "hit");
        }
        // Many more hits than one batch of the results box holds, among misses.
        for (int i = 0; i < 5000; ++i) tree.Write("many/f" + std::to_string(i) + ".txt", i % 5 == 4 ? "miss" : "hit");
        textsearch::testing::WalkRecorder walk;
        walk.Walk(tree.path(), "*.*");
        QStringList walked;
        for (const auto& call : walk.calls) {
            if (call.kind == textsearch::fkMatch && tree.Read(call.path) == "hit") walked.append(Q(call.path));
        }
        Search(tree.path(), QStringLiteral("hit"));
        QCOMPARE(MemoLines(*window), walked);
        QCOMPARE(window->mmo1->lineCount(), walked.size());
    }

    void twoPressesAndLaterChanges() {
        TempFolder tree;
        tree.Write("a.txt", "alpha");
        tree.Write("b.txt", "beta");
        Search(tree.path(), QStringLiteral("alpha"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
        QTest::mouseClick(window->btn1, Qt::LeftButton);
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
        // Changing the boxes changes nothing until the next press.
        window->edt3->setText(QStringLiteral("beta"));
        window->chk2->setChecked(true);
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
        QTest::mouseClick(window->btn1, Qt::LeftButton);
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "b.txt")});
        // An empty or missing folder clears the box and shows nothing.
        Search(tree / "missing", QStringLiteral("beta"));
        QCOMPARE(MemoLines(*window), QStringList());
        Search("", QStringLiteral("beta"));
        QCOMPARE(MemoLines(*window), QStringList());
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    void checkBoxesChangeTheSearch() {
        TempFolder tree;
        tree.Write("lower.txt", "abc");
        tree.Write("bad.txt", "ABC \xFF");
        Search(tree.path(), QStringLiteral("ABC"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "bad.txt")});
        Search(tree.path(), QStringLiteral("ABC"), false, true);
        QCOMPARE(MemoLines(*window).size(), 2);
        // Under UTF8 the ill-formed file has no text.
        Search(tree.path(), QStringLiteral("ABC"), true, true);
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "lower.txt")});
    }

    void enterDoesNotSearchSpaceOnTheButtonDoes() {
        TempFolder tree;
        tree.Write("a.txt", "needle");
        window->edt1->setText(Q(tree.path()));
        window->edt3->setText(QStringLiteral("needle"));
        for (QLineEdit* box : {window->edt1, window->edt2, window->edt3}) {
            box->setFocus();
            QTest::keyClick(box, Qt::Key_Return);
            QTest::keyClick(box, Qt::Key_Enter);
        }
        QCOMPARE(MemoLines(*window), QStringList());
        window->btn1->setFocus();
        QTest::keyClick(window->btn1, Qt::Key_Space);
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
    }

    void resultsBoxIsReadOnlyButCopyable() {
        TempFolder tree;
        tree.Write("a.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        window->mmo1->setFocus();
        QTest::keyClicks(window->mmo1, QStringLiteral("typed"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "a.txt")});
        window->mmo1->selectAll();
        window->mmo1->copy();
        QCOMPARE(QApplication::clipboard()->text(), Q(tree / "a.txt"));
        QCOMPARE(window->mmo1->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    }

    // What the mouse drags over, across lines, is what Ctrl+C copies: from
    // the press to the release, the line break between included.
    void aSelectionMadeWithTheMouseIsCopied() {
        TempFolder tree;
        tree.Write("a.txt", "needle");
        tree.Write("b.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        const QStringList lines = MemoLines(*window);
        QCOMPARE(lines.size(), 2);
        QWidget* box = window->mmo1->viewport();
        const int rowHeight = window->mmo1->fontMetrics().height();
        const QPoint start(5, 4 + rowHeight / 2);
        const QPoint end(box->width() - 5, 4 + rowHeight * 3 / 2);
        QTest::mousePress(box, Qt::LeftButton, {}, start);
        QMouseEvent drag(QEvent::MouseMove, end, box->mapToGlobal(end), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(box, &drag);
        QTest::mouseRelease(box, Qt::LeftButton, {}, end);
        QCOMPARE(window->mmo1->selectedText(), lines.join(u'\n'));
        QApplication::clipboard()->clear();
        QTest::keyClick(window->mmo1, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), lines.join(u'\n'));
        // A double click takes the word under it.
        QTest::mouseDClick(box, Qt::LeftButton, {}, start);
        QVERIFY(!window->mmo1->selectedText().isEmpty());
        QVERIFY(lines[0].contains(window->mmo1->selectedText()));
    }

    // The keys move a caret through the results and, with Shift, select:
    // a whole path, a line with its break, a word, a character; Ctrl+C
    // copies what they selected.
    void theKeysSelectAnyPartOfTheResults() {
        TempFolder tree;
        for (const char* name : {"alpha one.txt", "beta.txt", "gamma.txt"}) tree.Write(name, "needle");
        Search(tree.path(), QStringLiteral("needle"));
        const QStringList lines = MemoLines(*window);
        QCOMPARE(lines.size(), 3);
        TResultsBox* box = window->mmo1;
        box->setFocus();
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(box)->textInterface();
        const struct {
            const char* what;
            QList<std::pair<Qt::Key, Qt::KeyboardModifiers>> keys;
            QString selected;
        } cases[] = {
            {"Home, Shift+End: the first path", {{Qt::Key_Home, {}}, {Qt::Key_End, Qt::ShiftModifier}}, lines[0]},
            {"Shift+Down: a line and its break", {{Qt::Key_Home, {}}, {Qt::Key_Down, Qt::ShiftModifier}}, lines[0] + u'\n'},
            {"Down, End, Shift+Left: the last character of the second",
             {{Qt::Key_Down, {}}, {Qt::Key_End, {}}, {Qt::Key_Left, Qt::ShiftModifier}}, lines[1].right(1)},
            {"Ctrl+End, Ctrl+Shift+Left: the last word", {{Qt::Key_End, Qt::ControlModifier},
              {Qt::Key_Left, Qt::ControlModifier | Qt::ShiftModifier}}, QStringLiteral("txt")},
            {"Ctrl+Home, Shift+Right twice: two characters", {{Qt::Key_Home, Qt::ControlModifier},
              {Qt::Key_Right, Qt::ShiftModifier}, {Qt::Key_Right, Qt::ShiftModifier}}, lines[0].left(2)},
            {"a move without Shift leaves nothing selected", {{Qt::Key_Right, {}}}, QString()},
        };
        for (const auto& c : cases) {
            for (const auto& [key, modifiers] : c.keys) QTest::keyClick(box, key, modifiers);
            QCOMPARE(box->selectedText(), c.selected);
            QApplication::clipboard()->clear();
            QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
            QVERIFY2(QApplication::clipboard()->text() == c.selected, c.what);
        }
        // The caret is where the keys took it, for a screen reader too.
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_Down);
        QCOMPARE(text->cursorPosition(), lines[0].size() + 1);
        QCOMPARE(QApplication::focusWidget(), box);  // no key here leaves the box
    }

    // The caret blinks while the box has the focus, shows at once where a
    // key puts it, and is not drawn without the focus.
    void theCaretBlinksWhileTheBoxHasTheFocus() {
        TempFolder tree;
        tree.Write("a.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        TResultsBox* box = window->mmo1;
        QStyleHints* hints = QGuiApplication::styleHints();
        const int flashTime = hints->cursorFlashTime();
        hints->setCursorFlashTime(160);
        const auto restore = qScopeGuard([&] { hints->setCursorFlashTime(flashTime); });
        const auto shot = [box] { return box->viewport()->grab().toImage(); };
        window->edt1->setFocus();
        const QImage withoutCaret = shot();
        // The caret's column of pixels, at the start of the only line.
        const QRect character = box->characterRect(box->caretOffset());
        QVERIFY(!character.isEmpty());
        const auto caretShown = [&](const QImage& image) {
            for (int y = character.top(); y <= character.bottom(); ++y)
                if (image.pixelColor(character.left(), y) != withoutCaret.pixelColor(character.left(), y)) return true;
            return false;
        };
        QTest::qWait(400);
        QCOMPARE(shot(), withoutCaret);
        box->setFocus();
        QVERIFY(caretShown(shot()));
        QTRY_VERIFY_WITH_TIMEOUT(!caretShown(shot()), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(caretShown(shot()), 1000);
        QTRY_VERIFY_WITH_TIMEOUT(!caretShown(shot()), 1000);
        QTest::keyClick(box, Qt::Key_Right);
        QTest::keyClick(box, Qt::Key_Left);
        QVERIFY(caretShown(shot()));
        window->edt1->setFocus();
        QCOMPARE(shot(), withoutCaret);
    }

    // A third click takes the line; a drag held below the box scrolls it on
    // by itself, the selection with it.
    void tripleClickAndADragHeldPastTheFoot() {
        TempFolder tree;
        for (int i = 0; i < 100; ++i) tree.Write("many/f" + std::to_string(i) + ".txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        const QStringList lines = MemoLines(*window);
        TResultsBox* box = window->mmo1;
        QScrollBar* bar = box->verticalScrollBar();
        QTest::keyClick(box, Qt::Key_Home, Qt::ControlModifier);
        QWidget* viewport = box->viewport();
        const QPoint onSecond(20, 4 + box->fontMetrics().height() * 3 / 2);
        QTest::mouseDClick(viewport, Qt::LeftButton, {}, onSecond);
        QTest::mousePress(viewport, Qt::LeftButton, {}, onSecond);
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, onSecond);
        QCOMPARE(box->selectedText(), lines[1]);

        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
        QTest::mousePress(viewport, Qt::LeftButton, {}, onSecond);
        const QPoint below(20, viewport->height() + 10);
        QMouseEvent drag(QEvent::MouseMove, below, viewport->mapToGlobal(below), Qt::NoButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(viewport, &drag);
        const int afterMove = bar->value();
        QTRY_VERIFY(bar->value() >= afterMove + 3);  // no further move
        QTest::mouseRelease(viewport, Qt::LeftButton, {}, below);
        const int released = bar->value();
        QTest::qWait(200);
        QCOMPARE(bar->value(), released);
        // From where the press was to the lines scrolled into view.
        QVERIFY(lines[1].endsWith(box->selectedText().section(u'\n', 0, 0)));
        QVERIFY(box->selectedText().count(u'\n') >= released);
    }

    // A list far longer than the box: the scroll bar reaches its last line,
    // and the box paints the line it is scrolled to.
    void theScrollBarReachesTheLastOfManyLines() {
        TempFolder tree;
        for (int i = 0; i < 300; ++i) tree.Write("many/f" + std::to_string(i) + ".txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        QCOMPARE(window->mmo1->lineCount(), 300);
        window->mmo1->setFocus();
        QTest::keyClick(window->mmo1, Qt::Key_End, Qt::ControlModifier);
        QScrollBar* bar = window->mmo1->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        QVERIFY(bar->maximum() > 250 && bar->maximum() < 300);
        QTest::keyClick(window->mmo1, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(window->mmo1, Qt::Key_PageDown);
        QCOMPARE(bar->value(), bar->pageStep());
        // Assistive technology scrolls a line into view as the keys do: as
        // little as needed, and not at all when it is shown.
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(window->mmo1)->textInterface();
        const auto startOf = [&](int line) {
            int start = 0;
            for (int i = 0; i < line; ++i) start += static_cast<int>(window->mmo1->line(i).size()) + 1;
            return start;
        };
        const int top = bar->value();
        text->scrollToSubstring(startOf(top + 1), startOf(top + 1) + 3);
        QCOMPARE(bar->value(), top);
        text->scrollToSubstring(startOf(200), startOf(200) + 3);
        QCOMPARE(bar->value() + bar->pageStep() - 1, 200);
        QVERIFY(!text->characterRect(startOf(200)).isEmpty());
        text->scrollToSubstring(startOf(5), startOf(5) + 3);
        QCOMPARE(bar->value(), 5);
    }

    void longPathWrapsButStaysOneLine() {
        TempFolder tree;
        const std::string deep = "very/long/folder/names/that/will/not/fit/in/one/row/of/the/results/box/x.txt";
        tree.Write(deep, "needle");
        Search(tree.path(), QStringLiteral("needle"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / deep)});
        QCOMPARE(window->mmo1->lineCount(), 1);
        QVERIFY(window->mmo1->rowsOf(0) > 1);
    }

    void dropsFillTheFolderBox() {
        TempFolder tree;
        const std::string folder = tree.MakeFolder("first folder");
        const std::string file = tree.Write("file.txt", "x");
        window->edt2->setText(QStringLiteral(".txt"));
        window->edt3->setText(QStringLiteral("kept"));
        QStringList received;
        const auto formHandler = window->dp1->OnDragFile();
        window->dp1->SetOnDragFile([&](QObject* sender, const QStringList& files) {
            received = files;
            formHandler(sender, files);
        });

        // Several items: all arrive in order, the first goes into the box.
        QVERIFY(DropAt(CentreOf(window->lbl4), {QUrl::fromLocalFile(Q(folder)), QUrl::fromLocalFile(Q(file))}));
        QCOMPARE(received, (QStringList{Q(folder), Q(file)}));
        QCOMPARE(window->edt1->text(), Q(folder));
        // A file instead of a folder, dropped on the search box: the path goes
        // into the folder box unchanged, and the search box keeps its text.
        QVERIFY(DropAt(CentreOf(window->edt3), {QUrl::fromLocalFile(Q(file))}));
        QCOMPARE(window->edt1->text(), Q(file));
        QCOMPARE(window->edt3->text(), QStringLiteral("kept"));
        QCOMPARE(window->edt2->text(), QStringLiteral(".txt"));
        // On the extension box, the button and a check box: the panel takes it.
        for (QWidget* target : {static_cast<QWidget*>(window->edt2), static_cast<QWidget*>(window->btn1),
                                static_cast<QWidget*>(window->chk1)}) {
            window->edt1->clear();
            QVERIFY(DropAt(CentreOf(target), {QUrl::fromLocalFile(Q(folder))}));
            QCOMPARE(window->edt1->text(), Q(folder));
        }
        QCOMPARE(window->edt2->text(), QStringLiteral(".txt"));
        QVERIFY(!window->chk1->isChecked());
        QCOMPARE(window->mmo1->toPlainText(), QString());
    }

    void longPathArrivesWhole() {
        TempFolder tree;
        std::string deep;
        while (deep.size() < 400) deep += "a-rather-long-folder-name/";
        const std::string folder = tree.MakeFolder(deep);
        QVERIFY(DropAt(CentreOf(window->dp1), {QUrl::fromLocalFile(Q(folder))}));
        QCOMPARE(window->edt1->text(), Q(folder));
        QVERIFY(window->edt1->text().size() > 400);
    }

    void dropsThatAreRefused() {
        window->edt1->setText(QStringLiteral("unchanged"));
        TempFolder tree;
        // On the results box.
        QVERIFY(!DropAt(CentreOf(window->mmo1), {QUrl::fromLocalFile(Q(tree.path()))}));
        QCOMPARE(window->mmo1->toPlainText(), QString());
        // Something that is not a local file.
        QMimeData web;
        web.setUrls({QUrl(QStringLiteral("https://www.example.com/x"))});
        const auto response = QWindowSystemInterface::handleDrag(window->windowHandle(), &web,
                                                                 CentreOf(window->dp1), Qt::CopyAction,
                                                                 Qt::LeftButton, {});
        QVERIFY(!response.isAccepted());
        QWindowSystemInterface::handleDrop(window->windowHandle(), nullptr, CentreOf(window->dp1),
                                           Qt::CopyAction, Qt::LeftButton, {});
        QCOMPARE(window->edt1->text(), QStringLiteral("unchanged"));
    }

    void emptyDropShowsTheErrorBox() {
        window->edt1->setText(QStringLiteral("kept"));
        ShownBox seen;
        CatchNextErrorBox(seen);
        DropAt(CentreOf(window->dp1), {});
        QVERIFY(seen.shown);
        QCOMPARE(seen.text, QStringLiteral("List index out of bounds (0)"));
        QCOMPARE(seen.title, QGuiApplication::applicationDisplayName());
        QCOMPARE(seen.icon, QMessageBox::Critical);
        QCOMPARE(seen.buttons, 1);
        QCOMPARE(window->edt1->text(), QStringLiteral("kept"));
        // The program goes on.
        TempFolder tree;
        tree.Write("a.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        QCOMPARE(MemoLines(*window).size(), 1);
    }

    // The menu on a hit (by the mouse and by the keys), below the last line,
    // in an empty box: its items, their words (Copy and Select All as Qt's
    // own text boxes say them in Chinese), which are enabled, and what
    // assistive technology reads.
    void theResultsMenuOnAHitBelowTheLinesAndInAnEmptyBox() {
        const QStringList words{QStringLiteral("打开(&O)"), QStringLiteral("打开文件所在的位置(&I)"), QString(),
                                QStringLiteral("复制(&C)"), QStringLiteral("全选")};
        const QStringList names{QStringLiteral("打开(O)"), QStringLiteral("打开文件所在的位置(I)"), QString(),
                                QStringLiteral("复制(C)"), QStringLiteral("全选")};
        const struct {
            const char* what;
            std::function<ShownMenu()> show;
            QList<bool> enabled;
        } cases[] = {
            {"an empty box, the Menu key", [&] { return MenuKey(Qt::Key_Menu, Qt::NoModifier); },
             {false, false, false, false}},
            {"an empty box, a right click", [&] { return RightClickOnLine(0); }, {false, false, false, false}},
            {"a right click on the first hit", [&] { return RightClickOnLine(0); }, {true, true, false, true}},
            {"a right click below the last hit", [&] { return RightClickOnLine(5); }, {false, false, false, true}},
            {"Shift+F10 with the caret on the last line, the path selected",
             [&] {
                 window->mmo1->setFocus();
                 QTest::keyClick(window->mmo1, Qt::Key_End, Qt::ControlModifier);
                 QTest::keyClick(window->mmo1, Qt::Key_Home, Qt::ShiftModifier);
                 return MenuKey(Qt::Key_F10, Qt::ShiftModifier);
             },
             {true, true, true, true}},
        };
        TempFolder tree;
        tree.Write("a.txt", "needle");
        tree.Write("b.txt", "needle");
        for (const auto& c : cases) {
            if (QByteArray(c.what).startsWith("a right click on")) Search(tree.path(), QStringLiteral("needle"));
            const ShownMenu seen = c.show();
            QVERIFY2(seen.shown, c.what);
            QVERIFY2(seen.words == words, qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + seen.words.join(u'|')));
            QVERIFY2(seen.enabled == c.enabled, c.what);
            QVERIFY2(seen.names == names, qPrintable(QString::fromUtf8(c.what) + QStringLiteral(": ") + seen.names.join(u'|')));
            QCOMPARE(seen.roles, (QList<QAccessible::Role>{QAccessible::MenuItem, QAccessible::MenuItem,
                                                           QAccessible::Separator, QAccessible::MenuItem,
                                                           QAccessible::MenuItem}));
        }
        QVERIFY(openedUrls.isEmpty());
        // Double click still takes the word under it.
        QTest::mouseDClick(window->mmo1->viewport(), Qt::LeftButton, {}, QPoint(30, 4 + window->mmo1->fontMetrics().height() / 2));
        QVERIFY(MemoLines(*window)[0].contains(window->mmo1->selectedText()));
        QVERIFY(!window->mmo1->selectedText().contains(u'/'));
    }

    // "Open" hands the desktop the URL of the very file, by the mouse or
    // the keys, whatever its name: spaces, Chinese, bytes that are not UTF-8.
    void openingAHitHandsTheDesktopItsUrl() {
        TempFolder tree;
        const std::string names[] = {"plain.txt", "with space 和中文.txt", std::string("not-utf8-\xFF\xFE.txt")};
        for (const std::string& name : names) tree.Write(name, "needle");
        Search(tree.path(), QStringLiteral("needle"));
        for (const std::string& name : names) {
            const std::string path = tree / name;
            const int line = LineOf(path);
            QVERIFY2(line >= 0, path.c_str());
            // By the mouse and the accelerator letter; then by the keys alone.
            openedUrls.clear();
            RightClickOnLine(line, {Qt::Key_O});
            window->mmo1->setFocus();
            QTest::keyClick(window->mmo1, Qt::Key_Home, Qt::ControlModifier);
            for (int i = 0; i < line; ++i) QTest::keyClick(window->mmo1, Qt::Key_Down);
            MenuKey(Qt::Key_Menu, Qt::NoModifier, {Qt::Key_Down, Qt::Key_Return});
            QCOMPARE(openedUrls.size(), 2);
            for (const QUrl& url : openedUrls) {
                QCOMPARE(url.scheme(), QStringLiteral("file"));
                QCOMPARE(BytesNamed(url), QByteArray::fromStdString(path));
            }
            if (name != names[2]) QCOMPARE(openedUrls[0], QUrl::fromLocalFile(Q(path)));
        }
        QCOMPARE(QApplication::activeModalWidget(), nullptr);
    }

    // A hit found from a folder given as a relative path is opened where
    // the search found it.
    void aHitOfARelativeFolderIsOpenedWhereItWasFound() {
        TempFolder tree;
        tree.Write("sub/a.txt", "needle");
        const auto before = std::filesystem::current_path();
        std::filesystem::current_path(tree.path());
        const auto back = qScopeGuard([&] { std::filesystem::current_path(before); });
        QCOMPARE(textsearch::ui::HitUrl(QStringLiteral("sub/a.txt")), QUrl::fromLocalFile(Q(tree / "sub/a.txt")));
        QCOMPARE(textsearch::ui::HitFolderUrl(QStringLiteral("sub/a.txt")), QUrl::fromLocalFile(Q(tree / "sub") + u'/'));
    }

    // "Show in folder" asks the file manager on the bus to show the file;
    // where none answers, the desktop opens the folder.
    void showingAHitInItsFolder() {
        TempFolder tree;
        const std::string path = tree.Write(std::string("sub/x-\xFF.txt"), "needle");
        Search(tree.path(), QStringLiteral("needle"));
        const QUrl fileUrl = textsearch::ui::HitUrl(window->mmo1->line(0));
        QCOMPARE(BytesNamed(fileUrl), QByteArray::fromStdString(path));

        FileManagerStandIn fileManager;
        QDBusConnection fileManagersBus = QDBusConnection::connectToBus(QString::fromLatin1(bus->address()),
                                                                        QStringLiteral("file-manager"));
        QVERIFY(fileManagersBus.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                               QDBusConnection::ExportAllSlots));
        QVERIFY(fileManagersBus.registerService(QStringLiteral("org.freedesktop.FileManager1")));
        RightClickOnLine(0, {Qt::Key_I});
        QTRY_COMPARE(fileManager.shown.size(), 1);
        QCOMPARE(fileManager.shown[0], QStringList{QString::fromLatin1(fileUrl.toEncoded())});
        // Its answer, after one more round trip, has opened nothing else.
        QVERIFY(QDBusConnection::sessionBus().interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus")));
        QCoreApplication::processEvents();
        QCOMPARE(openedUrls, QList<QUrl>{});

        QVERIFY(fileManagersBus.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
        fileManagersBus.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
        QDBusConnection::disconnectFromBus(QStringLiteral("file-manager"));
        RightClickOnLine(0, {Qt::Key_I});
        QTRY_COMPARE(openedUrls.size(), 1);
        QCOMPARE(BytesNamed(openedUrls[0]), QByteArray::fromStdString(tree / "sub/"));
        QCOMPARE(fileManager.shown.size(), 1);
    }

    // A hit that is gone since the search: the error box says so in the
    // system's words, for either item, and the window goes on.
    void aHitThatIsGoneShowsTheSystemsMessage() {
        TempFolder tree;
        const std::string path = tree.Write("gone.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        std::filesystem::remove(path);
        for (const Qt::Key item : {Qt::Key_O, Qt::Key_I}) {
            ShownBox seen;
            CatchNextErrorBox(seen);
            RightClickOnLine(0, {item});
            QTRY_VERIFY(seen.shown);
            QCOMPARE(seen.text, QStringLiteral("Cannot open file \"%1\". No such file or directory.").arg(Q(path)));
            QCOMPARE(seen.icon, QMessageBox::Critical);
        }
        QCOMPARE(openedUrls, QList<QUrl>{});
        tree.Write("again.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        QCOMPARE(MemoLines(*window), QStringList{Q(tree / "again.txt")});
    }

    // Assistive technology opens the results box's menu by its action, on
    // the caret's line, and its items are reached from the keyboard.
    void assistiveTechnologyOpensTheMenu() {
        TempFolder tree;
        const std::string path = tree.Write("a.txt", "needle");
        Search(tree.path(), QStringLiteral("needle"));
        QAccessibleActionInterface* actions = QAccessible::queryAccessibleInterface(window->mmo1)->actionInterface();
        QVERIFY(actions != nullptr);
        QVERIFY(actions->actionNames().contains(QAccessibleActionInterface::showMenuAction()));
        window->mmo1->setFocus();
        const ShownMenu seen = WithMenu(
            [&] {
                actions->doAction(QAccessibleActionInterface::showMenuAction());
                QVERIFY(QApplication::activePopupWidget() == nullptr);  // not within the request
                QTRY_VERIFY(openedUrls.size() == 1);
            },
            {Qt::Key_Down, Qt::Key_Return});
        QVERIFY(seen.shown);
        QCOMPARE(seen.enabled.first(), true);
        QCOMPARE(openedUrls, QList<QUrl>{QUrl::fromLocalFile(Q(path))});
    }

    void linkOpensTheMakersPage() {
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "OpenUrl");
        QTest::mouseClick(window->lbl5, Qt::LeftButton);
        QTest::mouseClick(window->lbl5, Qt::LeftButton);
        // Other labels do not react.
        QTest::mouseClick(window->lbl4, Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(openedUrls, (QList<QUrl>{MakersPage(), MakersPage()}));
    }

    // What a screen reader is told of the controls: each edit box by its
    // caption, the drop panel as a panel the focus can be in, the link as
    // a link whose press opens the page, as a click does.
    void controlsAsAssistiveTechnologySeesThem() {
        const struct {
            QWidget* edit;
            QLabel* caption;
        } edits[] = {{window->edt1, window->lbl1}, {window->edt2, window->lbl2}, {window->edt3, window->lbl3}};
        for (const auto& [edit, caption] : edits) {
            QAccessibleInterface* box = QAccessible::queryAccessibleInterface(edit);
            QVERIFY(box != nullptr);
            QCOMPARE(box->role(), QAccessible::EditableText);
            QCOMPARE(box->text(QAccessible::Name), caption->text());
            QAccessibleInterface* label = QAccessible::queryAccessibleInterface(caption);
            const auto labelledBy = box->relations(QAccessible::Label);
            QVERIFY2(std::any_of(labelledBy.begin(), labelledBy.end(),
                                 [label](const auto& relation) { return relation.first == label; }),
                     qPrintable(caption->text()));
        }
        QCOMPARE(window->lbl1->text(), QStringLiteral("搜索文件夹"));  // no mnemonic mark shown

        QCOMPARE(QAccessible::queryAccessibleInterface(window.get())->role(), QAccessible::Window);
        QAccessibleInterface* panel = QAccessible::queryAccessibleInterface(window->dp1);
        QCOMPARE(panel->role(), QAccessible::Pane);
        QCOMPARE(panel->parent(), QAccessible::queryAccessibleInterface(window.get()));
        QVERIFY(panel->indexOfChild(QAccessible::queryAccessibleInterface(window->btn1)) >= 0);

        QAccessibleInterface* link = QAccessible::queryAccessibleInterface(window->lbl5);
        QCOMPARE(link->role(), QAccessible::Link);
        QCOMPARE(link->text(QAccessible::Name), window->lbl5->text());
        QVERIFY(link->state().linked);
        QVERIFY(!link->state().focusable);
        QCOMPARE(window->lbl5->focusPolicy(), Qt::NoFocus);
        QAccessibleActionInterface* actions = link->actionInterface();
        QVERIFY(actions != nullptr);
        QCOMPARE(actions->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
        QDesktopServices::setUrlHandler(QStringLiteral("https"), this, "OpenUrl");
        actions->doAction(QAccessibleActionInterface::pressAction());
        QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
        QCOMPARE(openedUrls, QList<QUrl>{MakersPage()});
        // Other labels are no links.
        QCOMPARE(QAccessible::queryAccessibleInterface(window->lbl4)->role(), QAccessible::StaticText);
    }

    // The results box to a screen reader: a read-only multi-line text whose
    // lines are the hits, with the selection and the caret. (The offscreen
    // platform has no accessibility of its own, so Qt tells no events here.)
    void resultsAsAssistiveTechnologyReadsThem() {
        TempFolder tree;
        for (const char* name : {"a.txt", "b.txt", "c.txt"}) tree.Write(name, "needle");
        Search(tree.path(), QStringLiteral("needle"));
        const QStringList lines = MemoLines(*window);
        QCOMPARE(lines.size(), 3);
        const QString text = window->mmo1->toPlainText();

        QAccessibleInterface* box = QAccessible::queryAccessibleInterface(window->mmo1);
        QCOMPARE(box->role(), QAccessible::EditableText);
        QVERIFY(box->state().readOnly);
        QVERIFY(box->state().multiLine);
        QAccessibleTextInterface* textOf = box->textInterface();
        QVERIFY(textOf != nullptr);
        QCOMPARE(textOf->characterCount(), text.size());
        QCOMPARE(textOf->text(0, textOf->characterCount()), text);

        // Line by line, as a screen reader reads it.
        const int second = static_cast<int>(lines[0].size()) + 1;
        int start = -1;
        int end = -1;
        QCOMPARE(textOf->textAtOffset(second + 2, QAccessible::LineBoundary, &start, &end), lines[1] + u'\n');
        QCOMPARE(start, second);
        QCOMPARE(textOf->textAfterOffset(second, QAccessible::LineBoundary, &start, &end), lines[2]);
        QCOMPARE(end, text.size());
        QCOMPARE(textOf->textBeforeOffset(second, QAccessible::LineBoundary, &start, &end), lines[0] + u'\n');
        QCOMPARE(start, 0);
        QCOMPARE(textOf->textAtOffset(0, QAccessible::CharBoundary, &start, &end), lines[0].left(1));
        QCOMPARE(textOf->textAtOffset(static_cast<int>(text.size()) - 2, QAccessible::WordBoundary, &start, &end),
                 QStringLiteral("txt"));
        QCOMPARE(start, text.size() - 3);
        QCOMPARE(textOf->textAtOffset(second - 1, QAccessible::WordBoundary, &start, &end), QStringLiteral("\n"));
        QCOMPARE(textOf->textAtOffset(text.size(), QAccessible::LineBoundary, &start, &end), lines[2]);

        // The selection both ways: made in the box, read and set through the interface.
        window->mmo1->selectAll();
        QCOMPARE(textOf->selectionCount(), 1);
        textOf->selection(0, &start, &end);
        QCOMPARE(start, 0);
        QCOMPARE(end, text.size());
        textOf->setSelection(0, second, second + static_cast<int>(lines[1].size()));
        QCOMPARE(window->mmo1->selectedText(), lines[1]);
        QCOMPARE(textOf->cursorPosition(), second + lines[1].size());
        textOf->setCursorPosition(1);
        QCOMPARE(textOf->selectionCount(), 0);
        QCOMPARE(textOf->cursorPosition(), 1);

        // Where a character is drawn, and which character is at a point.
        const QRect third = textOf->characterRect(second + 3);
        QVERIFY(!third.isEmpty());
        QCOMPARE(textOf->offsetAtPoint(third.center()), second + 3);
    }

    void resizing() {
        const QRect edt3Before = window->edt3->geometry();
        const QRect btnBefore = window->btn1->geometry();
        window->resize(900, 600);
        QTRY_COMPARE(window->dp1->geometry(), QRect(0, 0, 900, 165));
        QCOMPARE(window->mmo1->geometry(), QRect(0, 165, 900, 435));
        QCOMPARE(window->edt3->geometry(), edt3Before);
        QCOMPARE(window->btn1->geometry(), btnBefore);
    }
};

QTEST_MAIN(WindowTest)
#include "window_test.moc"
