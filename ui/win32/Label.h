// A caption drawn on its parent's face: the label of the component library.
// It is the system's static text control, so that assistive technology reads
// it and names the control that follows it in the z-order after it, as in a
// dialog; it paints itself. It takes neither the focus nor drops (a drop on it
// goes to the nearest enclosing window that takes drops). A label given a
// click handler is a link to assistive technology, whose default action is
// the click.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

namespace textsearch::ui {

class TLabel {
public:
    // A label at (left, top) of `parent` with `caption`, sized to the
    // caption in `font` (which the caller keeps alive). It comes after the
    // parent's other children in the z-order.
    TLabel(HWND parent, int left, int top, const std::u16string& caption, HFONT font);
    ~TLabel();
    TLabel(const TLabel&) = delete;
    TLabel& operator=(const TLabel&) = delete;

    void SetColor(COLORREF color);
    COLORREF Color() const { return color_; }
    // The mouse pointer over the label; the arrow by default.
    void SetCursor(HCURSOR cursor) { cursor_ = cursor; }
    // Called for a click: the left button pressed and let go over the label.
    void SetOnClick(std::function<void()> handler) { onClick_ = std::move(handler); }
    // Sizes the label to its caption in its font.
    void AdjustSize();

    HWND Handle = nullptr;

private:
    static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR,
                                      DWORD_PTR self);
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);
    void Paint();

    HFONT font_;
    COLORREF color_;
    HCURSOR cursor_;
    std::function<void()> onClick_;
    bool pressed_ = false;
};

}  // namespace textsearch::ui
