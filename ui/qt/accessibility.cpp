#include "accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QString>
#include <QTextBoundaryFinder>
#include <algorithm>

#include "FileDropPan.h"
#include "Unit_main.h"
#include "link_label.h"
#include "results_box.h"

namespace textsearch::ui {

namespace {

// A link: named by its caption, pressed as a click presses it.
class TLinkLabelAccessible : public QAccessibleWidget {
public:
    explicit TLinkLabelAccessible(TLinkLabel* label) : QAccessibleWidget(label, QAccessible::Link) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name && widget()->accessibleName().isEmpty()) return Label()->text();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.linked = true;
        return state;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& actionName) override {
        if (actionName == pressAction()) Label()->click();
    }

    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    TLinkLabel* Label() const { return static_cast<TLinkLabel*>(widget()); }
};

// The results box: a read-only multi-line text, one hit a line. Every
// answer is worked out from the lines it touches, never from the whole list
// (unless the whole text is asked for).
class TResultsBoxAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit TResultsBoxAccessible(TResultsBox* box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::TextInterface) return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // Beside the focus, the box's menu, as the Menu key shows it.
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << showMenuAction();
    }
    void doAction(const QString& actionName) override {
        if (actionName != showMenuAction()) {
            QAccessibleWidget::doAction(actionName);
            return;
        }
        // Shown once the request is answered: the menu holds the window
        // until it closes, and the screen reader would wait for it.
        QMetaObject::invokeMethod(Box(), &TResultsBox::popUpMenuAtCaret, Qt::QueuedConnection);
    }

    QAccessible::State state() const override {
        QAccessible::State state = QAccessibleWidget::state();
        state.readOnly = true;
        state.multiLine = true;
        state.selectableText = true;
        return state;
    }

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override {
        *startOffset = *endOffset = 0;
        const auto [start, end] = Box()->selectionOffsets();
        if (selectionIndex != 0 || start == end) return;
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(end);
    }
    int selectionCount() const override {
        const auto [start, end] = Box()->selectionOffsets();
        return start == end ? 0 : 1;
    }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override {
        if (selectionIndex == 0) Box()->setSelectionOffsets(Box()->caretOffset(), Box()->caretOffset());
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override {
        if (selectionIndex == 0) Box()->setSelectionOffsets(startOffset, endOffset);
    }

    int cursorPosition() const override { return static_cast<int>(Box()->caretOffset()); }
    void setCursorPosition(int position) override { Box()->setSelectionOffsets(position, position); }

    using QAccessibleWidget::text;
    QString text(int startOffset, int endOffset) const override { return Box()->textBetween(startOffset, endOffset); }
    int characterCount() const override { return static_cast<int>(Box()->characterCount()); }

    QRect characterRect(int offset) const override {
        const QRect inViewport = Box()->characterRect(offset);
        if (inViewport.isEmpty()) return {};
        return QRect(Box()->viewport()->mapToGlobal(inViewport.topLeft()), inViewport.size());
    }
    int offsetAtPoint(const QPoint& point) const override {
        const QPoint inViewport = Box()->viewport()->mapFromGlobal(point);
        if (!Box()->viewport()->rect().contains(inViewport)) return -1;
        return static_cast<int>(Box()->offsetAt(inViewport));
    }
    void scrollToSubstring(int startIndex, int /*endIndex*/) override { Box()->scrollToOffset(startIndex); }
    // No attributes anywhere: one run over the whole text.
    QString attributes(int /*offset*/, int* startOffset, int* endOffset) const override {
        *startOffset = 0;
        *endOffset = characterCount();
        return {};
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                         int* endOffset) const override {
        return Around(offset, type, startOffset, endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                             int* endOffset) const override {
        int start = 0;
        int end = 0;
        Around(offset, type, &start, &end);
        if (start == 0) return Nothing(startOffset, endOffset);
        return Around(start - 1, type, startOffset, endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType type, int* startOffset,
                            int* endOffset) const override {
        int start = 0;
        int end = 0;
        Around(offset, type, &start, &end);
        if (end >= characterCount() || type == QAccessible::NoBoundary) return Nothing(startOffset, endOffset);
        // Past a line's end is the '\n' before the next line.
        const bool lines = type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary;
        return Around(end + (lines ? 1 : 0), type, startOffset, endOffset);
    }

private:
    TResultsBox* Box() const { return static_cast<TResultsBox*>(widget()); }

    static QString Nothing(int* startOffset, int* endOffset) {
        *startOffset = *endOffset = -1;
        return {};
    }

    // The piece of `type` that holds `offset`: a line (a hit, with its '\n'
    // when one follows), or a character, word or sentence within its line.
    QString Around(int offset, QAccessible::TextBoundaryType type, int* startOffset, int* endOffset) const {
        const int count = characterCount();
        if (offset < 0 || offset > count || count == 0) return Nothing(startOffset, endOffset);
        if (type == QAccessible::NoBoundary) {
            *startOffset = 0;
            *endOffset = count;
            return Box()->textBetween(0, count);
        }
        const auto [lineStart, lineEnd] = Box()->lineAround(offset);
        if (type == QAccessible::LineBoundary || type == QAccessible::ParagraphBoundary) {
            *startOffset = static_cast<int>(lineStart);
            *endOffset = static_cast<int>(std::min<qsizetype>(lineEnd + 1, count));
            return Box()->textBetween(*startOffset, *endOffset);
        }
        if (offset >= lineEnd) {  // the '\n' after the line, or the end
            *startOffset = offset;
            *endOffset = std::min(offset + 1, count);
            return Box()->textBetween(*startOffset, *endOffset);
        }
        const QTextBoundaryFinder::BoundaryType kind = type == QAccessible::WordBoundary
                                                           ? QTextBoundaryFinder::Word
                                                       : type == QAccessible::SentenceBoundary
                                                           ? QTextBoundaryFinder::Sentence
                                                           : QTextBoundaryFinder::Grapheme;
        const auto [start, end] = Box()->pieceAround(offset, kind);
        *startOffset = static_cast<int>(start);
        *endOffset = static_cast<int>(end);
        return Box()->textBetween(start, end);
    }
};

QAccessibleInterface* OwnWidgets(const QString& className, QObject* object) {
    // The main window is a window, which a screen reader follows when it is
    // the active one (a plain widget would be a nameless part of none).
    if (className == QLatin1StringView(TForm_main::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Window);
    }
    if (className == QLatin1StringView(TAIFileDropPan::staticMetaObject.className())) {
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Pane);
    }
    if (className == QLatin1StringView(TResultsBox::staticMetaObject.className())) {
        return new TResultsBoxAccessible(static_cast<TResultsBox*>(object));
    }
    if (className == QLatin1StringView(TLinkLabel::staticMetaObject.className())) {
        return new TLinkLabelAccessible(static_cast<TLinkLabel*>(object));
    }
    return nullptr;
}

}  // namespace

void InstallAccessibleFactories() { QAccessible::installFactory(OwnWidgets); }

}  // namespace textsearch::ui
