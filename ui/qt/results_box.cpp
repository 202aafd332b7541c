/*
 * Shows a read-only list of text lines and lays out just the lines it needs, keeping no laid-out
 * document. The text is one string, with starts_ holding the offset where each line begins;
 * PlaceOf and OffsetOf convert between flat offsets and line-and-column places. The scroll bar
 * counts lines, and its value is the line at the top, from which painting and point lookups walk
 * down. Mouse, key and accessibility selections meet in Select, which stores the places, repaints
 * and announces the change. A change of text, font or size must be followed by UpdateScrollRange.
 */
#include "results_box.h"

#include <QAccessible>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleHints>
#include <QTextBoundaryFinder>
#include <QTextLayout>
#include <algorithm>
#include <utility>

#include "menu_words.h"

namespace textsearch::ui {

namespace {

// Between the frame and the text, as a plain text box has it.
constexpr int kMargin = 4;

}  // namespace

TResultsBox::TResultsBox(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    // The bar stays visible so that the viewport's width, and with it the wrapping, does not
    // depend on whether the list needs scrolling. Long lines wrap, so there is nothing to reach
    // sideways.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    viewport()->setCursor(Qt::IBeamCursor);
    // The bar's unit is a line of text, not a pixel.
    verticalScrollBar()->setSingleStep(1);
}

void TResultsBox::clear() {
    // A long list's memory goes with it.
    const QString removed = std::exchange(text_, QString());
    // A fresh vector is assigned because clear() would keep the capacity.
    starts_ = std::vector<qsizetype>();
    anchor_ = cursor_ = Place{};
    UpdateScrollRange();
    verticalScrollBar()->setValue(0);
    viewport()->update();
    if (!removed.isEmpty()) {
        QAccessibleTextRemoveEvent event(this, 0, removed);  // shares the text, copies none
        QAccessible::updateAccessibility(&event);
    }
}

// Adds a batch of one or more lines after the existing ones. Earlier lines keep their offsets, so
// the caret and the selection stay valid without adjustment.
void TResultsBox::appendLines(QStringView lines) {
    QScrollBar* bar = verticalScrollBar();
    // Must be read before the range grows: a box scrolled to its end follows the new lines, while
    // one the user has scrolled back stays where it is. An empty box has value and maximum 0 and
    // so follows.
    const bool atEnd = bar->value() >= bar->maximum();
    const qsizetype before = text_.size();
    qsizetype at = before;
    // The separator goes in front of a later batch, so the text has no spare '\n' at its end. The
    // test is on starts_, not text_, because a first batch may be a single empty line.
    if (!starts_.empty()) {
        text_ += u'\n';
        ++at;
    }
    text_ += lines;
    starts_.push_back(at);
    // Every '\n' in the batch starts another line just after it. Appending "a\nb" to an empty box
    // gives starts 0 and 2; appending "c" then gives "a\nb\nc" and the starts 0, 2, 4.
    for (qsizetype end = lines.indexOf(u'\n'); end >= 0; end = lines.indexOf(u'\n', end + 1))
        starts_.push_back(at + end + 1);
    UpdateScrollRange();
    if (atEnd) bar->setValue(bar->maximum());
    viewport()->update();
    // The event carries a copy of the batch: made only when someone listens.
    if (QAccessible::isActive()) {
        // Starts at `before`, so the text reported includes the separator: "\nc" at offset 3 in
        // the example above.
        QAccessibleTextInsertEvent event(this, static_cast<int>(before), QStringView(text_).mid(before).toString());
        QAccessible::updateAccessibility(&event);
    }
}

QStringView TResultsBox::LineView(qsizetype index) const {
    const qsizetype start = starts_[static_cast<std::size_t>(index)];
    const qsizetype end = index + 1 < lineCount() ? starts_[static_cast<std::size_t>(index + 1)] - 1 : text_.size();
    return QStringView(text_).mid(start, end - start);
}

// Calls `visit(index, layout, top)` for each line the box shows, from the
// top one down, each laid out and `top` where it starts in the viewport,
// until `visit` returns false.
template <typename Visit>
void TResultsBox::ForEachShownLine(Visit&& visit) const {
    const qreal bottom = viewport()->height();
    qreal top = kMargin;
    // Lines above the top one are not laid out, so the cost follows the height of the box, not the
    // length of the list. The last line visited may be cut off by the foot.
    for (qsizetype index = verticalScrollBar()->value(); index < lineCount() && top < bottom; ++index) {
        QTextLayout layout;
        const qreal height = LayOut(layout, index);
        if (!visit(index, layout, top)) return;
        top += height;
    }
}

TResultsBox::Place TResultsBox::PlaceOf(qsizetype offset) const {
    if (starts_.empty()) return {};
    offset = std::clamp<qsizetype>(offset, 0, text_.size());
    const auto after = std::upper_bound(starts_.begin(), starts_.end(), offset);
    const auto line = static_cast<qsizetype>(after - starts_.begin()) - 1;
    return Place{line, std::min(offset - starts_[static_cast<std::size_t>(line)], LineView(line).size())};
}

// The inverse of PlaceOf; the place must lie on an existing line unless the box is empty.
qsizetype TResultsBox::OffsetOf(Place place) const {
    return starts_.empty() ? 0 : starts_[static_cast<std::size_t>(place.line)] + place.column;
}

QString TResultsBox::textBetween(qsizetype start, qsizetype end) const {
    start = std::clamp<qsizetype>(start, 0, text_.size());
    // The lower bound is the clamped start, so a reversed range gives an empty string.
    end = std::clamp<qsizetype>(end, start, text_.size());
    if (start == 0 && end == text_.size()) return text_;  // shared, not copied
    return QStringView(text_).mid(start, end - start).toString();
}

std::pair<qsizetype, qsizetype> TResultsBox::lineAround(qsizetype offset) const {
    if (starts_.empty()) return {0, 0};
    const Place place = PlaceOf(offset);
    const qsizetype start = starts_[static_cast<std::size_t>(place.line)];
    // The end leaves out the '\n', and the offset of a '\n' counts as part of the line before it.
    return {start, start + LineView(place.line).size()};
}

std::pair<qsizetype, qsizetype> TResultsBox::pieceAround(qsizetype offset,
                                                         QTextBoundaryFinder::BoundaryType kind) const {
    if (starts_.empty()) return {0, 0};
    const Place place = PlaceOf(offset);
    const QStringView line = LineView(place.line);
    const qsizetype lineStart = starts_[static_cast<std::size_t>(place.line)];
    QTextBoundaryFinder pieces(kind, line.constData(), line.size());
    pieces.setPosition(place.column);
    // When the column is itself a boundary, the piece that begins there is wanted, not the one
    // before it. For words in "ab cd" starting at offset 10, offset 11 gives 10 to 12.
    const qsizetype start =
        pieces.isAtBoundary() ? place.column : std::max<qsizetype>(0, pieces.toPreviousBoundary());
    // toPreviousBoundary may have moved the finder, so it is put back before looking ahead.
    pieces.setPosition(place.column);
    qsizetype end = pieces.toNextBoundary();
    // At the end of the line there is no next boundary, and the piece is empty there.
    if (end < 0) end = line.size();
    return {lineStart + start, lineStart + end};
}

std::pair<qsizetype, qsizetype> TResultsBox::selectionOffsets() const {
    // The anchor lies after the cursor when the selection was made backwards; callers get the pair
    // in text order.
    const auto [from, to] = std::minmax(anchor_, cursor_);
    return {OffsetOf(from), OffsetOf(to)};
}

// PlaceOf clamps both offsets, so values from assistive technology that lie outside the text land
// on its ends.
void TResultsBox::setSelectionOffsets(qsizetype anchor, qsizetype caret) { Select(PlaceOf(anchor), PlaceOf(caret)); }

// In viewport coordinates; empty when the line is not among those shown, which UpdateCaret and
// popUpMenuAtCaret test for.
QRect TResultsBox::characterRect(qsizetype offset) const {
    if (starts_.empty()) return {};
    const Place place = PlaceOf(offset);
    QRect drawn;
    ForEachShownLine([&](qsizetype index, const QTextLayout& layout, qreal top) {
        if (index != place.line) return true;
        const QTextLine row = layout.lineForTextPosition(static_cast<int>(place.column));
        if (row.isValid()) {
            const qreal x = row.cursorToX(static_cast<int>(place.column));
            // The place after the last character has no character to measure, so its width comes
            // out as 0 and is raised to 1 below, keeping the rectangle from being empty.
            const qreal next = place.column < LineView(index).size() ? row.cursorToX(static_cast<int>(place.column) + 1) : x;
            drawn = QRectF(kMargin + x, top + row.y(), std::max<qreal>(1, next - x), row.height()).toAlignedRect();
        }
        return false;
    });
    return drawn;
}

QString TResultsBox::selectedText() const {
    const auto [start, end] = selectionOffsets();
    return textBetween(start, end);
}

void TResultsBox::selectAll() {
    // Without a line there is no last index to take, and LineView would read outside starts_.
    if (lineCount() == 0) return;
    Select(Place{}, Place{lineCount() - 1, LineView(lineCount() - 1).size()});
    OfferSelection();
}

// Where the system has a selection of its own (X11), it takes this one,
// whether made with the mouse, the keys or all at once.
void TResultsBox::OfferSelection() const {
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A plain click selects nothing and so leaves another program's selection in place.
    if (clipboard->supportsSelection() && anchor_ != cursor_) clipboard->setText(selectedText(), QClipboard::Selection);
}

void TResultsBox::copy() const {
    const QString text = selectedText();
    // Copying with nothing selected keeps what the clipboard already holds.
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

int TResultsBox::rowsOf(qsizetype index) const {
    QTextLayout layout;
    LayOut(layout, index);
    return layout.lineCount();
}

// Lays out line `index` in rows as wide as the box's text; returns its height.
qreal TResultsBox::LayOut(QTextLayout& layout, qsizetype index) const {
    layout.setText(LineView(index).toString());
    layout.setFont(font());
    QTextOption option;
    // A long path may have no spaces to break at, so a row may end inside a word.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // A very narrow viewport would otherwise give a zero or negative width.
    const qreal width = std::max(1, viewport()->width() - 2 * kMargin);
    qreal height = 0;
    layout.beginLayout();
    for (QTextLine row = layout.createLine(); row.isValid(); row = layout.createLine()) {
        // The width comes first: it decides how much text the row takes and so the height that
        // places the next row.
        row.setLineWidth(width);
        row.setPosition(QPointF(0, height));
        height += row.height();
    }
    layout.endLayout();
    return height;
}

// The place under `point` of the viewport, among the lines it shows.
TResultsBox::Place TResultsBox::PlaceAt(QPoint point) const {
    const qsizetype count = lineCount();
    if (count == 0) return {};
    // A point above or below the viewport is pulled to its edge, so a drag held outside still
    // yields a place on the first or last line shown.
    const qreal y = std::clamp(point.y(), 0, std::max(0, viewport()->height() - 1));
    qreal top = kMargin;
    for (qsizetype index = verticalScrollBar()->value(); index < count; ++index) {
        QTextLayout layout;
        const qreal height = LayOut(layout, index);
        if (y < top + height || index + 1 == count || top + height >= viewport()->height()) {
            for (int r = 0; r < layout.lineCount(); ++r) {
                const QTextLine row = layout.lineAt(r);
                // A point below the final row counts as being on that row.
                if (y < top + row.y() + row.height() || r + 1 == layout.lineCount())
                    return Place{index, row.xToCursor(point.x() - kMargin)};
            }
        }
        top += height;
    }
    return Place{count - 1, LineView(count - 1).size()};
}

// How many of the lines up to `last` fit in the box with it last; one at least.
int TResultsBox::VisibleLinesEndingAt(qsizetype last) const {
    const qreal room = viewport()->height() - 2 * kMargin;
    int lines = 0;
    qreal used = 0;
    for (qsizetype index = last; index >= 0; --index) {
        QTextLayout layout;
        used += LayOut(layout, index);
        // A line taller than the room still counts when it is the first one tried. With room for
        // 100 and heights 20, 40, 20, 40 going upwards, the sums are 20, 60, 80 and 120, so three
        // lines fit.
        if (used > room && lines > 0) break;
        ++lines;
    }
    return std::max(lines, 1);
}

void TResultsBox::UpdateScrollRange() {
    const int visible = VisibleLinesFromEnd();
    QScrollBar* bar = verticalScrollBar();
    // The largest value puts the last lines in the box: 100 lines with 8 visible give 0 to 92. A
    // list that fits gives 0 to 0.
    bar->setRange(0, static_cast<int>(std::max<qsizetype>(0, lineCount() - visible)));
    // The page keys move the view and the caret by this step.
    bar->setPageStep(visible);
}

void TResultsBox::Select(Place anchor, Place cursor) {
    // Compared before the members are overwritten, since the events below depend on what changed.
    const bool moved = cursor != cursor_;
    const bool changed = moved || anchor != anchor_;
    anchor_ = anchor;
    cursor_ = cursor;
    viewport()->update();
    // A held drag calls this repeatedly with the same places; assistive technology is not told
    // again.
    if (!changed) return;
    const auto [start, end] = selectionOffsets();
    QAccessibleTextSelectionEvent selection(this, start, end);
    // The event is given the range in text order and takes its end as the cursor; in a backward
    // selection the caret is at the start.
    selection.setCursorPosition(static_cast<int>(caretOffset()));
    QAccessible::updateAccessibility(&selection);
    if (moved) {
        RestartCaretBlink();
        QAccessibleTextCursorEvent caret(this, static_cast<int>(caretOffset()));
        QAccessible::updateAccessibility(&caret);
    }
}

void TResultsBox::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    painter.setPen(palette().color(QPalette::Text));
    const auto [from, to] = std::minmax(anchor_, cursor_);
    ForEachShownLine([&](qsizetype index, const QTextLayout& layout, qreal top) {
        QList<QTextLayout::FormatRange> selection;
        if (from != to && from.line <= index && index <= to.line) {
            const qsizetype start = index == from.line ? from.column : 0;
            const qsizetype end = index == to.line ? to.column : LineView(index).size();
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(start);
            range.length = static_cast<int>(end - start);
            range.format.setBackground(palette().brush(QPalette::Highlight));
            range.format.setForeground(palette().brush(QPalette::HighlightedText));
            // Empty lines inside the selection, and a last line reached at column 0, have nothing
            // to highlight.
            if (range.length > 0) selection.append(range);
        }
        layout.draw(&painter, QPointF(kMargin, top), selection);
        if (index == cursor_.line && hasFocus() && caretShown_) layout.drawCursor(&painter, QPointF(kMargin, top), static_cast<int>(cursor_.column));
        return true;
    });
}

void TResultsBox::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // A new width wraps the lines differently and a new height holds another number of them, so
    // the range is worked out again.
    UpdateScrollRange();
}

void TResultsBox::changeEvent(QEvent* event) {
    QAbstractScrollArea::changeEvent(event);
    if (event->type() == QEvent::FontChange) {
        UpdateScrollRange();
        viewport()->update();
    }
}

// The distances are in lines, not pixels, so the picture cannot simply be shifted and is drawn
// anew.
void TResultsBox::scrollContentsBy(int, int) { viewport()->update(); }

void TResultsBox::mousePressEvent(QMouseEvent* event) {
    // Other buttons leave the selection alone, so the context menu can still copy it.
    if (event->button() != Qt::LeftButton) return;
    const QPoint point = event->position().toPoint();
    const Place place = PlaceAt(point);
    // A third click soon after a double click, where it was, takes the line.
    if (sinceDoubleClick_.isValid() && sinceDoubleClick_.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval() &&
        (point - doubleClickPoint_).manhattanLength() <= QGuiApplication::styleHints()->startDragDistance()) {
        // A fourth click then counts as an ordinary one.
        sinceDoubleClick_.invalidate();
        if (lineCount() > 0) SelectLine(place.line);
        return;
    }
    // With Shift the anchor stays, and the selection stretches to the click.
    Select((event->modifiers() & Qt::ShiftModifier) != 0 ? anchor_ : place, place);
}

void TResultsBox::mouseMoveEvent(QMouseEvent* event) {
    if ((event->buttons() & Qt::LeftButton) == 0) return;
    // Kept for the timer, because a mouse held still sends no further move events.
    dragPoint_ = event->position().toPoint();
    // Held past the top or the foot, the drag scrolls the box on by itself.
    const bool outside = dragPoint_.y() < 0 || dragPoint_.y() >= viewport()->height();
    // An active timer is not started again: moves arriving faster than its 50 ms would keep
    // putting off the next step.
    if (outside && !dragScroll_.isActive()) {
        dragScroll_.start(50, this);
        DragScrollStep();
    } else if (!outside) {
        dragScroll_.stop();
    }
    Select(anchor_, PlaceAt(dragPoint_));
}

void TResultsBox::timerEvent(QTimerEvent* event) {
    if (event->timerId() == dragScroll_.timerId()) {
        DragScrollStep();
    } else if (event->timerId() == caretBlink_.timerId()) {
        caretShown_ = !caretShown_;
        UpdateCaret();
    } else {
        QAbstractScrollArea::timerEvent(event);
    }
}

// One line further towards where the drag is held, the selection with it.
void TResultsBox::DragScrollStep() {
    QScrollBar* bar = verticalScrollBar();
    // The bar limits the value to its range, so the steps stop having an effect at either end of
    // the list.
    if (dragPoint_.y() < 0) bar->setValue(bar->value() - 1);
    if (dragPoint_.y() >= viewport()->height()) bar->setValue(bar->value() + 1);
    // The unmoved point now lies over another line, which is how the selection grows with the
    // scrolling.
    Select(anchor_, PlaceAt(dragPoint_));
}

void TResultsBox::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return;
    dragScroll_.stop();
    // Offered on release, not on each move, so a long drag does not copy its text again and again.
    // The release after a double or triple click passes here too.
    OfferSelection();
}

void TResultsBox::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || lineCount() == 0) return;
    const auto [start, end] = pieceAround(offsetAt(event->position().toPoint()), QTextBoundaryFinder::Word);
    Select(PlaceOf(start), PlaceOf(end));
    // A third click arrives as an ordinary press, so mousePressEvent uses this time and point to
    // recognize it.
    sinceDoubleClick_.start();
    doubleClickPoint_ = event->position().toPoint();
}

void TResultsBox::SelectLine(qsizetype line) { Select(Place{line, 0}, Place{line, LineView(line).size()}); }

TResultsBox::Place TResultsBox::NextGrapheme(Place from, bool forward) const {
    const QStringView text = LineView(from.line);
    // The line break counts as one step: from the end of a line to the start of the next, and
    // back. At either end of the text the place stays as it is.
    if (forward && from.column >= text.size()) return from.line + 1 < lineCount() ? Place{from.line + 1, 0} : from;
    if (!forward && from.column == 0) return from.line > 0 ? Place{from.line - 1, LineView(from.line - 1).size()} : from;
    // Steps by grapheme so that the caret does not stop inside a surrogate pair or between a
    // letter and its combining mark.
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text.constData(), text.size());
    graphemes.setPosition(from.column);
    const qsizetype to = forward ? graphemes.toNextBoundary() : graphemes.toPreviousBoundary();
    return Place{from.line, to < 0 ? (forward ? text.size() : 0) : to};
}

TResultsBox::Place TResultsBox::NextWord(Place from, bool forward) const {
    const QStringView text = LineView(from.line);
    // At the edge of a line a word step is just the step onto the neighbouring line.
    if (forward && from.column >= text.size()) return NextGrapheme(from, true);
    if (!forward && from.column == 0) return NextGrapheme(from, false);
    QTextBoundaryFinder words(QTextBoundaryFinder::Word, text.constData(), text.size());
    words.setPosition(from.column);
    // To the start of the next word, or back to the start of this one, as a text box goes.
    for (;;) {
        const qsizetype at = forward ? words.toNextBoundary() : words.toPreviousBoundary();
        if (at < 0) return Place{from.line, forward ? text.size() : 0};
        // Boundaries that merely end a word are passed over: from column 0 of "foo bar" the finder
        // meets 3, then stops at 4, where "bar" starts. The ends of the line stop it as well.
        if ((words.boundaryReasons() & QTextBoundaryFinder::StartOfItem) != 0 || at == 0 || at == text.size())
            return Place{from.line, at};
    }
}

// Finds the caret key in the table and works out where it leads. It needs at least one line, which
// keyPressEvent checks first. `to` and `extend` are set just when a key matches; otherwise
// UnknownKey is returned.
QKeySequence::StandardKey TResultsBox::CaretMove(const QKeyEvent& event, Place from, Place& to, bool& extend) const {
    struct Move {
        QKeySequence::StandardKey move, select;
    };
    static constexpr Move kMoves[] = {
        {QKeySequence::MoveToNextChar, QKeySequence::SelectNextChar},
        {QKeySequence::MoveToPreviousChar, QKeySequence::SelectPreviousChar},
        {QKeySequence::MoveToNextWord, QKeySequence::SelectNextWord},
        {QKeySequence::MoveToPreviousWord, QKeySequence::SelectPreviousWord},
        {QKeySequence::MoveToNextLine, QKeySequence::SelectNextLine},
        {QKeySequence::MoveToPreviousLine, QKeySequence::SelectPreviousLine},
        {QKeySequence::MoveToStartOfLine, QKeySequence::SelectStartOfLine},
        {QKeySequence::MoveToEndOfLine, QKeySequence::SelectEndOfLine},
        {QKeySequence::MoveToStartOfDocument, QKeySequence::SelectStartOfDocument},
        {QKeySequence::MoveToEndOfDocument, QKeySequence::SelectEndOfDocument},
        {QKeySequence::MoveToNextPage, QKeySequence::SelectNextPage},
        {QKeySequence::MoveToPreviousPage, QKeySequence::SelectPreviousPage},
    };
    const Move* found = nullptr;
    for (const Move& move : kMoves) {
        if (event.matches(move.move) || event.matches(move.select)) {
            found = &move;
            extend = event.matches(move.select);
            break;
        }
    }
    if (found == nullptr) return QKeySequence::UnknownKey;
    const qsizetype last = lineCount() - 1;
    const qsizetype page = std::max(1, verticalScrollBar()->pageStep());
    // Keeps the column where the target line is long enough: column 30 moved onto a line of 12
    // characters becomes 12.
    const auto onLine = [this, from](qsizetype line) { return Place{line, std::min(from.column, LineView(line).size())}; };
    switch (found->move) {
        case QKeySequence::MoveToNextChar: to = NextGrapheme(from, true); break;
        case QKeySequence::MoveToPreviousChar: to = NextGrapheme(from, false); break;
        case QKeySequence::MoveToNextWord: to = NextWord(from, true); break;
        case QKeySequence::MoveToPreviousWord: to = NextWord(from, false); break;
        // Up and down move by whole lines of the list, not by the rows a wrapped line is drawn in.
        case QKeySequence::MoveToNextLine: to = onLine(std::min(last, from.line + 1)); break;
        case QKeySequence::MoveToPreviousLine: to = onLine(std::max<qsizetype>(0, from.line - 1)); break;
        case QKeySequence::MoveToStartOfLine: to = Place{from.line, 0}; break;
        case QKeySequence::MoveToEndOfLine: to = Place{from.line, LineView(from.line).size()}; break;
        case QKeySequence::MoveToStartOfDocument: to = Place{}; break;
        case QKeySequence::MoveToEndOfDocument: to = Place{last, LineView(last).size()}; break;
        case QKeySequence::MoveToNextPage: to = onLine(std::min(last, from.line + page)); break;
        // Stands for MoveToPreviousPage, the one entry of kMoves without a case of its own; a new
        // entry needs its own case or it would land here.
        default: to = onLine(std::max<qsizetype>(0, from.line - page)); break;
    }
    // The plain move is returned for the selecting key too, so the caller tests for page keys once
    // and reads `extend` separately.
    return found->move;
}

void TResultsBox::scrollToOffset(qsizetype offset) {
    if (starts_.empty()) return;
    const qsizetype line = PlaceOf(offset).line;
    QScrollBar* bar = verticalScrollBar();
    // A line above the view goes to the top; one below it is brought just to the foot, and one
    // already in full view moves nothing.
    if (line < bar->value()) {
        bar->setValue(static_cast<int>(line));
        return;
    }
    const qsizetype firstShown = line - VisibleLinesEndingAt(line) + 1;
    if (firstShown > bar->value()) bar->setValue(static_cast<int>(firstShown));
}

void TResultsBox::keyPressEvent(QKeyEvent* event) {
    Place to;
    bool extend = false;
    if (event->matches(QKeySequence::Copy)) {
        copy();
    } else if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
    } else if (event->key() == Qt::Key_Menu || (event->key() == Qt::Key_F10 && event->modifiers() == Qt::ShiftModifier)) {
        // The keys a desktop opens the menu of the focus with; Qt sends no
        // menu event for them.
        popUpMenuAtCaret();
    } else if (const QKeySequence::StandardKey move =
                   lineCount() > 0 ? CaretMove(*event, cursor_, to, extend) : QKeySequence::UnknownKey;
               move != QKeySequence::UnknownKey) {
        // A page key scrolls a page as well, as a text box does.
        QScrollBar* bar = verticalScrollBar();
        // The view turns a page before the caret is placed, so scrollToOffset below has to correct
        // it just where the caret would still be out of sight.
        if (move == QKeySequence::MoveToNextPage) bar->setValue(bar->value() + bar->pageStep());
        if (move == QKeySequence::MoveToPreviousPage) bar->setValue(bar->value() - bar->pageStep());
        // Without the selecting key the anchor goes along with the caret, which drops the
        // selection.
        Select(extend ? anchor_ : to, to);
        scrollToOffset(OffsetOf(to));
        if (extend) OfferSelection();
    } else {
        // Typing above all is not for this box.
        QAbstractScrollArea::keyPressEvent(event);
        // Returns before accept(), leaving it to the base class whether the key goes on to the
        // parent.
        return;
    }
    event->accept();
}

void TResultsBox::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    RestartCaretBlink();
    viewport()->update();
}

void TResultsBox::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    // Painting draws the caret just while the box has the focus, so the blink timer has nothing to
    // do.
    caretBlink_.stop();
    viewport()->update();
}

// The caret shows at once where it is put, then blinks at the desktop's
// rate while the box has the focus (or stays, where the desktop says so).
void TResultsBox::RestartCaretBlink() {
    caretShown_ = true;
    // The flash time covers one showing and one hiding: 1000 ms toggles the caret every 500. Zero
    // or less means a caret that does not blink.
    const int halfPeriod = QGuiApplication::styleHints()->cursorFlashTime() / 2;
    if (hasFocus() && halfPeriod > 0) {
        caretBlink_.start(halfPeriod, this);
    } else {
        caretBlink_.stop();
    }
}

// Repaints the caret's few pixels alone, however much the box shows.
void TResultsBox::UpdateCaret() {
    const QRect character = characterRect(caretOffset());
    // The strip reaches 2 pixels to either side of the caret's column: a caret at x = 40 repaints
    // 38 to 42. A caret scrolled out of view needs no repaint.
    if (!character.isEmpty()) viewport()->update(character.left() - 2, character.top(), 5, character.height());
}

// Unlike PlaceAt, this does not pull the point to the nearest line: in the top margin or below the
// last line there is no hit, and the menu's hit items are then disabled.
std::optional<qsizetype> TResultsBox::lineAt(QPoint point) const {
    std::optional<qsizetype> found;
    if (point.x() < 0 || point.x() >= viewport()->width()) return found;
    ForEachShownLine([&](qsizetype index, const QTextLayout& layout, qreal top) {
        if (point.y() < top) return false;
        if (point.y() < top + layout.boundingRect().height()) {
            found = index;
            return false;
        }
        return true;
    });
    return found;
}

std::optional<qsizetype> TResultsBox::caretLine() const {
    if (starts_.empty()) return std::nullopt;
    return cursor_.line;
}

void TResultsBox::popUpMenuAtCaret() {
    const QRect caret = characterRect(caretOffset());
    // With the caret's line scrolled out of view, the menu opens at the viewport's corner but
    // still acts on that line.
    PopUpMenu(caretLine(), viewport()->mapToGlobal(caret.isEmpty() ? QPoint(0, 0) : caret.bottomLeft()));
}

void TResultsBox::contextMenuEvent(QContextMenuEvent* event) {
    // A menu asked for in another way than with the mouse belongs to the caret's line, not to
    // wherever the pointer happens to be.
    if (event->reason() == QContextMenuEvent::Mouse) {
        PopUpMenu(lineAt(viewport()->mapFromGlobal(event->globalPos())), event->globalPos());
    } else {
        popUpMenuAtCaret();
    }
}

void TResultsBox::PopUpMenu(std::optional<qsizetype> hit, QPoint globalPos) {
    QMenu menu(this);
    // Taken before the menu opens and captured by value, so the actions do not depend on the line
    // index still being valid while exec runs its event loop.
    const QString path = hit ? line(*hit) : QString();
    QAction* openAction = menu.addAction(MenuWords::OpenHit(), this, [this, path] { emit openHitRequested(path); });
    openAction->setEnabled(hit.has_value());
    QAction* showAction =
        menu.addAction(MenuWords::ShowHitInFolder(), this, [this, path] { emit showHitInFolderRequested(path); });
    showAction->setEnabled(hit.has_value());
    menu.addSeparator();
    QAction* copyAction = menu.addAction(menuWords_.Copy(), this, [this] { copy(); });
    // Shows the key beside the item; with the menu closed, keyPressEvent handles the same key.
    copyAction->setShortcut(QKeySequence::Copy);
    copyAction->setEnabled(anchor_ != cursor_);
    QAction* selectAllAction = menu.addAction(menuWords_.SelectAll(), this, [this] { selectAll(); });
    selectAllAction->setShortcut(QKeySequence::SelectAll);
    selectAllAction->setEnabled(lineCount() > 0);
    // Blocks until the menu closes; the menu and its actions live on the stack and must outlast
    // that.
    menu.exec(globalPos);
}

}  // namespace textsearch::ui
