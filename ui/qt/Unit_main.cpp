#include "Unit_main.h"

#include <QApplication>
#include <QScreen>
#include <initializer_list>

#include "ShellOpen.h"
#include "accessibility.h"
#include "batched_lines.h"
#include "error_box.h"
#include "maker.h"
#include "open_hit.h"
#include "string_list.h"
#include "textsearch/search.h"

namespace textsearch::ui {

TForm_main* Form_main = nullptr;

namespace {

// The search's hits as lines of the results box.
class TMemoLines : public BatchedLines {
public:
    explicit TMemoLines(TResultsBox* memo) : BatchedLines(u"\n"), memo_(memo) {}

protected:
    void ClearBox() override { memo_->clear(); }
    void AppendToBox(const std::u16string& lines) override {
        memo_->appendLines(QStringView(lines));
    }

private:
    TResultsBox* memo_;
};

class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

}  // namespace

TForm_main::TForm_main(QWidget* parent) : QWidget(parent) {
    InstallAccessibleFactories();
    setupUi(this);
    // Labels size themselves to their captions in the font at hand.
    for (QLabel* label : std::initializer_list<QLabel*>{lbl1, lbl2, lbl3, lbl4, lbl5}) label->adjustSize();
    dp1->SetOnDragFile([this](QObject* sender, const QStringList& files) { dp1DragFile(sender, files); });
    connect(btn1, &QPushButton::clicked, this, [this] { RunHandler([this] { btn1Click(btn1); }); });
    connect(lbl5, &TLinkLabel::clicked, this, [this] { RunHandler([this] { lbl5Click(lbl5); }); });
    connect(mmo1, &TResultsBox::openHitRequested, this, [](const QString& hit) { RunHandler([&] { OpenHit(hit); }); });
    connect(mmo1, &TResultsBox::showHitInFolderRequested, this,
            [](const QString& hit) { RunHandler([&] { ShowHitInFolder(hit); }); });
    // Centred on the desktop, frame included: the native window must exist
    // for its frame to be known.
    winId();
    if (const QScreen* screen = QGuiApplication::primaryScreen(); screen != nullptr) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
    edt1->setFocus();
}

void TForm_main::dp1DragFile(QObject* /*Sender*/, const QStringList& FileList) {
    edt1->setText(StringAt(FileList, 0));
}

void TForm_main::btn1Click(QObject* /*Sender*/) {
    mmo1->clear();
    SearchSettings settings;
    settings.ignoreCase = chk2->isChecked();
    settings.searchText = edt3->text().toStdU16String();  // folded by the search when ignoreCase
    settings.useUtf8 = chk1->isChecked();
    const std::u16string extensions = edt2->text().toStdU16String();
    const std::u16string folder = edt1->text().toStdU16String();
    // The search holds the window until it ends; the cursor says so.
    const WaitCursor waiting;
    TMemoLines mmo1Lines(mmo1);
    Search(settings, mmo1Lines).Run(folder, extensions);
    mmo1Lines.Flush();
}

void TForm_main::lbl5Click(QObject* /*Sender*/) { ShellOpen(QString::fromUtf16(kMakerHomePage.data(), kMakerHomePage.size()), QString(), SW_SHOWNORMAL); }

}  // namespace textsearch::ui
