/*
 * Fills a multi-line edit control by adding text at its end, measures its rows, and suspends its
 * drawing for the lifetime of a PaintingHeld.
 */
#include "memo_lines.h"

#include "wide.h"

namespace textsearch::ui {

PaintingHeld::PaintingHeld(HWND window) : window_(window) { SendMessageW(window_, WM_SETREDRAW, FALSE, 0); }

PaintingHeld::~PaintingHeld() {
    SendMessageW(window_, WM_SETREDRAW, TRUE, 0);
    // Turning redraw back on paints nothing by itself, so the whole window is invalidated.
    RedrawWindow(window_, nullptr, nullptr, RDW_ERASE | RDW_FRAME | RDW_INVALIDATE | RDW_ALLCHILDREN);
}

int RowHeight(HWND memo) {
    TEXTMETRICW metrics{};
    const HDC dc = GetDC(memo);
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(memo, WM_GETFONT, 0, 0)));
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, before);
    ReleaseDC(memo, dc);
    return metrics.tmHeight;
}

void TMemoLines::ClearBox() { SetWindowTextW(memo_, L""); }

void TMemoLines::AppendToBox(const std::u16string& lines) {
    const LRESULT end = GetWindowTextLengthW(memo_);
    SendMessageW(memo_, EM_SETSEL, end, end);
    // The break goes before a batch, so an empty box gets no blank first line.
    if (end > 0) SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r\n"));
    SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(lines)));
}

}  // namespace textsearch::ui
