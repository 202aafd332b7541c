#include "memo_lines.h"

#include "wide.h"

namespace textsearch::ui {

void TMemoLines::ClearBox() { SetWindowTextW(memo_, L""); }

void TMemoLines::AppendToBox(const std::u16string& lines) {
    const LRESULT end = GetWindowTextLengthW(memo_);
    SendMessageW(memo_, EM_SETSEL, end, end);
    if (end > 0) SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(L"\r\n"));
    SendMessageW(memo_, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(Wide(lines)));
}

}  // namespace textsearch::ui
