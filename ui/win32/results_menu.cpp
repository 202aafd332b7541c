/*
 * Replaces the edit control's context menu by subclassing it and runs the chosen command on the
 * spot. ShowMenu takes a point from the mouse or the caret and has HitOnRowAt turn its height into
 * a row, the row into a text offset, and the offset into the whole line. That line, if there is
 * one, is what the first two items act on.
 */
#include "results_menu.h"

#include <commctrl.h>
#include <windowsx.h>

#include "application.h"
#include "hit_words.h"
#include "memo_lines.h"
#include "open_hit.h"
#include "wide.h"

namespace textsearch::ui {

namespace {

// Numbering starts at 1 because TrackPopupMenu returns 0 when nothing is chosen.
enum MenuCommand : UINT { kOpen = 1, kShowInFolder, kCopy, kSelectAll };

// The line of `text` (lines end with CR LF) that holds `offset`.
std::u16string LineAround(const std::u16string& text, std::size_t offset) {
    // Searching from offset - 1 skips a break that begins at the offset itself, so an empty line
    // stays empty: in "a\r\n\r\nb", offset 3 finds the break at 1 and gives "", not "b".
    const std::size_t before = offset == 0 ? std::u16string::npos : text.rfind(u"\r\n", offset - 1);
    const std::size_t start = before == std::u16string::npos ? 0 : before + 2;
    const std::size_t end = text.find(u"\r\n", start);
    return text.substr(start, end == std::u16string::npos ? std::u16string::npos : end - start);
}

const wchar_t* Own(std::u16string_view words) { return reinterpret_cast<const wchar_t*>(words.data()); }

// Where the menu opens from the keyboard: below the caret, or at the box's
// corner when the caret is not in it.
POINT KeyboardMenuPlace(HWND memo) {
    POINT place{0, 0};
    RECT client;
    GetClientRect(memo, &client);
    if (POINT caret; GetCaretPos(&caret) && PtInRect(&client, caret)) place = {caret.x, caret.y + RowHeight(memo)};
    ClientToScreen(memo, &place);
    return place;
}

void ShowMenu(HWND memo, LPARAM where) {
    POINT place{GET_X_LPARAM(where), GET_Y_LPARAM(where)};
    std::optional<std::u16string> hit;
    // WM_CONTEXTMENU carries -1 instead of a point when a key asked for the menu.
    if (where == -1) {  // from the keyboard: the caret's line
        place = KeyboardMenuPlace(memo);
        if (POINT caret; GetCaretPos(&caret)) hit = HitOnRowAt(memo, caret.y);
    } else {
        POINT inBox = place;
        ScreenToClient(memo, &inBox);
        RECT client;
        GetClientRect(memo, &client);
        // A click on the scroll bar or border names no row, so the hit's items stay grey.
        if (PtInRect(&client, inBox)) hit = HitOnRowAt(memo, inBox.y);
    }
    DWORD start = 0, end = 0;
    SendMessageW(memo, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const auto length = static_cast<DWORD>(GetWindowTextLengthW(memo));
    const UINT forHit = hit ? MF_ENABLED : MF_GRAYED;
    const HMENU menu = CreatePopupMenu();
    AppendMenuW(menu, MF_STRING | forHit, kOpen, Own(kOpenHitWords));
    AppendMenuW(menu, MF_STRING | forHit, kShowInFolder, Own(kShowHitInFolderWords));
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    // Enabled as the system's own edit box has them.
    AppendMenuW(menu, MF_STRING | (start != end ? MF_ENABLED : MF_GRAYED), kCopy, kCopyWords);
    // Grey when everything is selected already, which includes an empty box (0, 0 and length 0).
    AppendMenuW(menu, MF_STRING | (start != 0 || end != length ? MF_ENABLED : MF_GRAYED), kSelectAll,
                kSelectAllWords);
    const UINT chosen = static_cast<UINT>(
        TrackPopupMenu(menu, TPM_RETURNCMD | TPM_RIGHTBUTTON | TPM_NONOTIFY, place.x, place.y, 0, memo, nullptr));
    DestroyMenu(menu);
    switch (chosen) {
        // The hit is present here, since a greyed item cannot be chosen.
        case kOpen: RunHandler([&] { OpenHit(*hit); }); break;
        case kShowInFolder: RunHandler([&] { ShowHitInFolder(*hit); }); break;
        case kCopy: SendMessageW(memo, WM_COPY, 0, 0); break;
        case kSelectAll: SendMessageW(memo, EM_SETSEL, 0, -1); break;
        default: break;  // closed without a choice
    }
}

LRESULT CALLBACK ResultsMenu(HWND memo, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    if (message == WM_CONTEXTMENU) {
        ShowMenu(memo, lParam);
        return 0;
    }
    return DefSubclassProc(memo, message, wParam, lParam);
}

}  // namespace

std::optional<std::u16string> HitOnRowAt(HWND memo, int y) {
    const LRESULT first = SendMessageW(memo, EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT firstStart = SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(first), 0);
    const int top = GET_Y_LPARAM(SendMessageW(memo, EM_POSFROMCHAR, static_cast<WPARAM>(firstStart), 0));
    // Above the top, the division below would round towards zero and pick the first row. An empty
    // box still counts one line, so its length is tested.
    if (y < top || GetWindowTextLengthW(memo) == 0) return std::nullopt;
    // With first 5, top 1 and height 16, y 40 gives 5 + 39 / 16 = row 7.
    const LRESULT row = first + (y - top) / RowHeight(memo);
    if (row >= SendMessageW(memo, EM_GETLINECOUNT, 0, 0)) return std::nullopt;
    const LRESULT rowStart = SendMessageW(memo, EM_LINEINDEX, static_cast<WPARAM>(row), 0);
    // A wrapped row may start in mid-line; LineAround widens it to the full hit.
    return LineAround(WindowText(memo), static_cast<std::size_t>(rowStart));
}

void AttachResultsMenu(HWND memo) { SetWindowSubclass(memo, &ResultsMenu, 0, 0); }

}  // namespace textsearch::ui
