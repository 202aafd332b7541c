// The results box: read-only lines of text, one per hit, each wrapping at
// the box's width, with a vertical scroll bar that moves a line at a time,
// a caret that the keys move (blinking while the box has the focus), and a
// selection made with the keys or the mouse (or all at once) that can be
// copied, and a menu (the right button, the Menu key, Shift+F10) that opens
// the hit under the pointer or on the caret's line, shows it in its folder,
// copies and selects all.
// It keeps the lines in one buffer and lays out only the lines it shows, so
// adding a line costs the same however many there are, and painting the box
// costs the same however long its list is.
#pragma once

#include <QAbstractScrollArea>
#include <QBasicTimer>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPoint>
#include <QString>
#include <QStringView>
#include <QTextBoundaryFinder>
#include <optional>
#include <utility>
#include <vector>

#include "menu_words.h"

class QMenu;
class QTextLayout;

namespace textsearch::ui {

class TResultsBox : public QAbstractScrollArea {
    Q_OBJECT

public:
    explicit TResultsBox(QWidget* parent = nullptr);

    // Removes every line.
    void clear();
    // Adds `lines` ('\n' between two of them) as the box's last lines. A
    // box scrolled to its end stays at its end.
    void appendLines(QStringView lines);

    qsizetype lineCount() const { return static_cast<qsizetype>(starts_.size()); }
    QString line(qsizetype index) const { return LineView(index).toString(); }
    // Every line, '\n' between two of them.
    QString toPlainText() const { return text_; }

    QString selectedText() const;
    void selectAll();
    // Puts the selected text on the clipboard; nothing when none is selected.
    void copy() const;

    // How many rows line `index` takes at the box's present width.
    int rowsOf(qsizetype index) const;

    // The text by character offsets within toPlainText(), for assistive
    // technology; each answer costs what the lines it touches cost, however
    // long the list. The caret is where the selection ends.
    qsizetype characterCount() const { return text_.size(); }
    QString textBetween(qsizetype start, qsizetype end) const;
    // The line holding `offset`, as offsets (its end before the '\n').
    std::pair<qsizetype, qsizetype> lineAround(qsizetype offset) const;
    // The character, word or sentence (by `kind`) of its line that holds
    // `offset`, as offsets; empty at the line's end.
    std::pair<qsizetype, qsizetype> pieceAround(qsizetype offset, QTextBoundaryFinder::BoundaryType kind) const;
    qsizetype caretOffset() const { return OffsetOf(cursor_); }
    // The selection as offsets, the lower first; equal when none.
    std::pair<qsizetype, qsizetype> selectionOffsets() const;
    void setSelectionOffsets(qsizetype anchor, qsizetype caret);
    // The character under `point` of the viewport, among the lines shown.
    qsizetype offsetAt(QPoint point) const { return OffsetOf(PlaceAt(point)); }
    // Where the character at `offset` is drawn in the viewport; empty when
    // its line is not shown.
    QRect characterRect(qsizetype offset) const;
    // Scrolls as little as needed for the line holding `offset` to be shown
    // whole (when it fits), as a move of the caret does.
    void scrollToOffset(qsizetype offset);

    // The line drawn under `point` of the viewport; none where no line is
    // drawn (the margins, below the last line, an empty box).
    std::optional<qsizetype> lineAt(QPoint point) const;
    // The line the caret is on; none in an empty box.
    std::optional<qsizetype> caretLine() const;
    // Shows the box's menu for the caret's line below the caret (at the
    // box's corner when the caret is scrolled out of view) and returns once
    // it is closed, as the Menu key and Shift+F10 do.
    void popUpMenuAtCaret();

signals:
    // The menu's first item was chosen on the line holding `hit`.
    void openHitRequested(const QString& hit);
    // Its second item was.
    void showHitInFolderRequested(const QString& hit);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void timerEvent(QTimerEvent* event) override;

private:
    // A place in the text: a line and a character offset within it.
    struct Place {
        qsizetype line = 0;
        qsizetype column = 0;
        auto operator<=>(const Place&) const = default;
    };

    QStringView LineView(qsizetype index) const;
    Place PlaceOf(qsizetype offset) const;
    qsizetype OffsetOf(Place place) const;
    qreal LayOut(QTextLayout& layout, qsizetype index) const;
    Place PlaceAt(QPoint point) const;
    int VisibleLinesFromEnd() const { return VisibleLinesEndingAt(lineCount() - 1); }
    int VisibleLinesEndingAt(qsizetype last) const;
    // Where a key that moves the caret takes it from `from`, and which move
    // it is (the move of its Select... twin, with `extend` set, when it
    // moves the selection's end); UnknownKey for any other key.
    QKeySequence::StandardKey CaretMove(const QKeyEvent& event, Place from, Place& to, bool& extend) const;
    void OfferSelection() const;
    template <typename Visit>
    void ForEachShownLine(Visit&& visit) const;
    Place NextGrapheme(Place from, bool forward) const;
    Place NextWord(Place from, bool forward) const;
    void DragScrollStep();
    void SelectLine(qsizetype line);
    void UpdateScrollRange();
    void Select(Place anchor, Place cursor);
    void RestartCaretBlink();
    void UpdateCaret();
    // Shows the menu for the hit on `hit` (none: its items for a hit are
    // disabled) at `globalPos`, until it is closed.
    void PopUpMenu(std::optional<qsizetype> hit, QPoint globalPos);

    QString text_;                   // the lines, '\n' between two of them
    std::vector<qsizetype> starts_;  // where each line starts in text_
    Place anchor_;                   // where the selection started
    Place cursor_;                   // where it ends, the caret; no selection when equal
    QBasicTimer dragScroll_;         // while a drag is held past the top or the foot
    QBasicTimer caretBlink_;         // while the box has the focus
    bool caretShown_ = true;         // in this half of the blink
    QPoint dragPoint_;               // where that drag is
    QElapsedTimer sinceDoubleClick_;  // for a third click, which takes the line
    QPoint doubleClickPoint_;
    MenuWords menuWords_;            // of its menu
};

}  // namespace textsearch::ui
