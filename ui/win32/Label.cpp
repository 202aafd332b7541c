/*
 * Wraps a subclassed static control. The constructor creates the window and hooks Procedure, which
 * gets the object back from the subclass's reference data and passes messages to HandleMessage;
 * what that does not answer goes on to the static control. The caption lives in the window, and
 * AdjustSize and Paint both read it back from there, while font, colour, pointer and click handler
 * live in the object. Handle ties the two lifetimes together: it is null when creation failed and
 * again once the window is destroyed.
 */
#include "Label.h"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>

#include "application.h"
#include "link_accessible.h"
#include "wide.h"

namespace textsearch::ui {

// SS_NOTIFY: the static control takes the mouse (it would otherwise let it
// through to the parent), so that the pointer and the click are the label's.
TLabel::TLabel(HWND parent, int left, int top, const std::u16string& caption, HFONT font)
    : font_(font), color_(GetSysColor(COLOR_WINDOWTEXT)), cursor_(LoadCursorW(nullptr, IDC_ARROW)) {
    Handle = CreateWindowExW(0, WC_STATICW, Wide(caption), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | SS_NOTIFY,
                             left, top, 0, 0, parent, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (Handle == nullptr) return;
    // The window holds this object's address until WM_NCDESTROY, so the object must stay where it
    // is for that long.
    SetWindowSubclass(Handle, &Procedure, 0, reinterpret_cast<DWORD_PTR>(this));
    SendMessageW(Handle, WM_SETFONT, reinterpret_cast<WPARAM>(font_), FALSE);
    AdjustSize();
}

TLabel::~TLabel() {
    if (Handle != nullptr) DestroyWindow(Handle);
}

void TLabel::SetColor(COLORREF color) {
    color_ = color;
    InvalidateRect(Handle, nullptr, TRUE);
}

void TLabel::AdjustSize() {
    const std::u16string caption = WindowText(Handle);
    const HDC dc = GetDC(Handle);
    const HGDIOBJ before = SelectObject(dc, font_);
    RECT bounds{0, 0, 0, 0};
    DrawTextW(dc, Wide(caption), static_cast<int>(caption.size()), &bounds, DT_CALCRECT | DT_SINGLELINE | DT_NOPREFIX);
    // An underline may sit below the text's cell; the label keeps it in view.
    OUTLINETEXTMETRICW metrics{};
    metrics.otmSize = sizeof(metrics);
    // A font that is not an outline font gives 0 here, and the measured cell stays as it is.
    if (GetOutlineTextMetricsW(dc, sizeof(metrics), &metrics) != 0 && metrics.otmTextMetrics.tmUnderlined) {
        // The underscore position counts upward from the baseline, so it is negative below it:
        // ascent 14, position -2 and thickness 1 give 14 + 2 + 1 = 17, and a cell 16 high grows to
        // 17.
        const LONG underlineBottom =
            metrics.otmTextMetrics.tmAscent - metrics.otmsUnderscorePosition + std::max(1, metrics.otmsUnderscoreSize);
        bounds.bottom = std::max(bounds.bottom, underlineBottom);
    }
    SelectObject(dc, before);
    ReleaseDC(Handle, dc);
    SetWindowPos(Handle, nullptr, 0, 0, bounds.right, bounds.bottom, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TLabel::Paint() {
    PAINTSTRUCT paint;
    const HDC dc = BeginPaint(Handle, &paint);
    RECT client;
    GetClientRect(Handle, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    const HGDIOBJ before = SelectObject(dc, font_);
    SetTextColor(dc, color_);
    SetBkMode(dc, TRANSPARENT);
    const std::u16string caption = WindowText(Handle);
    DrawTextW(dc, Wide(caption), static_cast<int>(caption.size()), &client, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, before);
    EndPaint(Handle, &paint);
}

LRESULT CALLBACK TLabel::Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                   DWORD_PTR self) {
    auto* label = reinterpret_cast<TLabel*>(self);
    if (message == WM_NCDESTROY) {
        // The last message a window gets. Clearing Handle keeps the destructor from destroying a
        // window that already went with its parent.
        RemoveWindowSubclass(window, &Procedure, 0);
        label->Handle = nullptr;
        return DefSubclassProc(window, message, wParam, lParam);
    }
    return label->HandleMessage(message, wParam, lParam);
}

LRESULT TLabel::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_PAINT:
            Paint();
            return 0;
        case WM_ERASEBKGND:
            return 1;  // painted whole in WM_PAINT
        case WM_GETOBJECT:
            if (onClick_) {
                if (const LRESULT answer = AnswerLinkObjectRequest(Handle, wParam, lParam); answer != 0) return answer;
            }
            break;
        case kLinkDefaultAction:
            if (onClick_) RunHandler(onClick_);
            return 0;
        case WM_SETCURSOR:
            if (LOWORD(lParam) == HTCLIENT) {
                ::SetCursor(cursor_);
                return TRUE;
            }
            break;
        case WM_LBUTTONDOWN:
            pressed_ = true;
            SetCapture(Handle);
            return 0;
        case WM_LBUTTONUP: {
            if (!pressed_) return 0;
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED to this same window
            // before it returns.
            pressed_ = false;
            ReleaseCapture();
            RECT client;
            GetClientRect(Handle, &client);
            // While the mouse is captured the pointer may be left of or above the label, so the
            // coordinates are signed: a release at x = -3 lies outside the client area and is no
            // click.
            const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            if (PtInRect(&client, at) && onClick_) RunHandler(onClick_);
            return 0;
        }
        case WM_CAPTURECHANGED:
            // When another window takes the capture, the press is forgotten and a later button-up
            // does nothing.
            pressed_ = false;
            return 0;
    }
    return DefSubclassProc(Handle, message, wParam, lParam);
}

}  // namespace textsearch::ui
