// A window class whose messages go to a C++ object: the object is given as
// the creation parameter and kept in the window's user data; its
// HandleMessage(message, wParam, lParam) answers every message after that.
// Nothing may unwind out of a window procedure, so HandleMessage must not
// throw (handlers run under RunHandler).
#pragma once

#include <windows.h>

namespace textsearch::ui {

template <typename Owner>
class WindowClass {
public:
    // Registers the class once per process; later calls find it registered.
    static void Register(const wchar_t* name, HCURSOR cursor, HBRUSH background, HICON icon = nullptr,
                         UINT style = CS_DBLCLKS) {
        WNDCLASSEXW existing{};
        existing.cbSize = sizeof(existing);
        if (GetClassInfoExW(GetModuleHandleW(nullptr), name, &existing)) return;
        WNDCLASSEXW windowClass{};
        windowClass.cbSize = sizeof(windowClass);
        windowClass.style = style;
        windowClass.lpfnWndProc = &Procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hCursor = cursor;
        windowClass.hbrBackground = background;
        windowClass.hIcon = icon;
        windowClass.lpszClassName = name;
        RegisterClassExW(&windowClass);
    }

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
        if (message == WM_NCCREATE) {
            auto* owner = static_cast<Owner*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
            owner->Handle = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(owner));
        }
        auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (owner == nullptr) return DefWindowProcW(window, message, wParam, lParam);
        if (message == WM_NCDESTROY) {
            SetWindowLongPtrW(window, GWLP_USERDATA, 0);
            owner->Handle = nullptr;
            return DefWindowProcW(window, message, wParam, lParam);
        }
        return owner->HandleMessage(message, wParam, lParam);
    }
};

}  // namespace textsearch::ui
