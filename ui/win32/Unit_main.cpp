/*
 * Builds the main window and runs its one command, the search. The constructor picks a face,
 * derives the scaling from it, makes the fonts, then the window and its controls; each step uses
 * the result of the one before. After that HandleMessage drives everything: a button click reads
 * the boxes and writes the hits to the results box, a resize lays out the panel and that box
 * again, and activation puts the focus back where it was. Places and sizes are written in design
 * units and pass through scaling_.
 */
#include "Unit_main.h"

#include <commctrl.h>

#include <algorithm>

#include "ShellOpen.h"
#include "application.h"
#include "form_face.h"
#include "maker.h"
#include "memo_lines.h"
#include "results_menu.h"
#include "string_list.h"
#include "textsearch/search.h"
#include "wide.h"
#include "window_class.h"

namespace textsearch::ui {

TForm_main* Form_main = nullptr;

namespace {

constexpr wchar_t kClassName[] = L"TForm_main";
constexpr wchar_t kLbl1Caption[] = L"搜索文件夹";
constexpr wchar_t kLbl2Caption[] = L"扩展名";
constexpr wchar_t kLbl3Caption[] = L"搜索内容";
constexpr wchar_t kLbl4Caption[] = L"岚舟软件工作室，专业定制各类软件。智者用软件替自己工作。";
constexpr wchar_t kLbl5Caption[] = L"到岚舟软件工作室官网下载更多好用软件";
constexpr wchar_t kChk1Caption[] = L"UTF8";
constexpr wchar_t kChk2Caption[] = L"大小写不区分";
constexpr wchar_t kBtn1Caption[] = L"搜索";
constexpr int kDesignFontHeight = -16;
constexpr int kClientWidth = 680, kClientHeight = 442, kPanelHeight = 165;
constexpr COLORREF kGreen = RGB(0, 128, 0), kMaroon = RGB(128, 0, 0);
// Without WS_VISIBLE the window stays hidden until Show. WS_CLIPCHILDREN keeps the window's
// background from being painted over the controls.
constexpr DWORD kFormStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

// Control identifiers, clear of IDOK and IDCANCEL: Enter and Esc in the
// window press no button.
enum ControlId : int { kEdt1 = 101, kEdt2, kEdt3, kChk1, kChk2, kBtn1, kMmo1 };

// The design's face, or one that has the captions' glyphs where it is
// missing.
std::wstring CaptionsFace() {
    // The face is checked against just these texts, so a new caption belongs in this list too;
    // otherwise a substitute face may be chosen that lacks its characters.
    return FormFaceName({kFormCaption, kLbl1Caption, kLbl2Caption, kLbl3Caption, kLbl4Caption, kLbl5Caption,
                         kChk1Caption, kChk2Caption, kBtn1Caption});
}

// The height of a text in `font` on the screen, as the component library
// measures it.
int MeasuredTextHeight(HFONT font) {
    const HDC screen = GetDC(nullptr);
    const HGDIOBJ before = SelectObject(screen, font);
    SIZE size{0, 0};
    // The height returned is that of the font's cell, not of the character, so a single "0" is
    // enough.
    GetTextExtentPoint32W(screen, L"0", 1, &size);
    SelectObject(screen, before);
    ReleaseDC(nullptr, screen);
    return size.cy;
}

int ScreenPixelsPerInch() {
    const HDC screen = GetDC(nullptr);
    const int pixelsPerInch = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return pixelsPerInch;
}

bool IsTicked(HWND checkBox) { return SendMessageW(checkBox, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// The search holds the window until it ends; the pointer says so.
class WaitCursor {
public:
    // SetCursor returns the pointer it replaces, which the destructor puts back, also when the
    // search ends with an exception.
    WaitCursor() : before_(SetCursor(LoadCursorW(nullptr, IDC_WAIT))) {}
    ~WaitCursor() { SetCursor(before_); }

private:
    HCURSOR before_;
};

// The results box is read-only and takes no Tab: Tab and Shift+Tab move on
// from it as from every other control.
LRESULT CALLBACK ResultsBoxKeys(HWND box, UINT message, WPARAM wParam, LPARAM lParam, UINT_PTR, DWORD_PTR) {
    // The edit control answers first; the bits that would keep Tab in the box are then taken out
    // of its answer.
    LRESULT result = DefSubclassProc(box, message, wParam, lParam);
    if (message == WM_GETDLGCODE) {
        // lParam is null when the dialog code is asked for in general, and points to the key
        // message when one is being decided. For a Tab press the "all keys" claim of a multi-line
        // edit must go as well, while other keys, such as the arrows, stay with the box.
        const auto* key = reinterpret_cast<const MSG*>(lParam);
        if (key != nullptr && key->message == WM_KEYDOWN && key->wParam == VK_TAB)
            result &= ~(DLGC_WANTTAB | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE);
        else
            result &= ~DLGC_WANTTAB;
    }
    return result;
}

}  // namespace

// The window's font and the two labels' own, of the same face and height.
class TForm_main::Fonts {
public:
    // The controls use these handles without owning them, so the fonts must outlive the windows.
    // The form's destructor destroys the window first, and fonts_ is declared ahead of the
    // controls, so it is released after them.
    Fonts(const std::wstring& face, int height)
        : form(CreateFormFont(face, height, false, false)),
          slogan(CreateFormFont(face, height, true, false)),
          link(CreateFormFont(face, height, false, true)) {}
    ~Fonts() {
        for (HFONT font : {form, slogan, link}) DeleteObject(font);
    }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    HFONT form, slogan, link;
};

// The initializers rely on the order in which the members are declared: the probe lambda reads
// faceName_, and the fonts need both faceName_ and scaling_.
TForm_main::TForm_main(int screenPixelsPerInch)
    : faceName_(CaptionsFace()),
      scaling_(ScalingForScreen(screenPixelsPerInch > 0 ? screenPixelsPerInch : ScreenPixelsPerInch(),
                                kDesignFontHeight, [this](int height) {
                                    // A font made just to be measured at the scaled height;
                                    // ScalingForScreen does not ask for it at the design density.
                                    const HFONT probe = CreateFormFont(faceName_, height, false, false);
                                    const int measured = MeasuredTextHeight(probe);
                                    DeleteObject(probe);
                                    return measured;
                                })),
      fonts_(std::make_unique<Fonts>(faceName_, scaling_.fontHeight)) {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    WindowClass<TForm_main>::Register(kClassName, LoadCursorW(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE),
                                      LoadIconW(module, MAKEINTRESOURCEW(1)));
    RECT outer{0, 0, scaling_.Scale(kClientWidth), scaling_.Scale(kClientHeight)};
    // Grows the client rectangle to the outer one, which moves left and top below zero: with
    // borders of 8, -8 to 688 gives a width of 696 for a client width of 680.
    AdjustWindowRectEx(&outer, kFormStyle, FALSE, WS_EX_CONTROLPARENT);
    const int width = outer.right - outer.left, height = outer.bottom - outer.top;
    // Centred on the whole desktop.
    const int desktopLeft = GetSystemMetrics(SM_XVIRTUALSCREEN), desktopTop = GetSystemMetrics(SM_YVIRTUALSCREEN);
    // The desktop's origin can be negative when a monitor lies left of the primary one: left
    // -1920, desktop width 3840 and window width 700 give -1920 + 1570 = -350.
    const int left = desktopLeft + (GetSystemMetrics(SM_CXVIRTUALSCREEN) - width) / 2;
    const int top = desktopTop + (GetSystemMetrics(SM_CYVIRTUALSCREEN) - height) / 2;
    // Passes this as the creation parameter. The returned handle is not used; the check below
    // relies on Handle having been set while the window was being created.
    CreateWindowExW(WS_EX_CONTROLPARENT, kClassName, kFormCaption, kFormStyle, left, top, width, height, nullptr,
                    nullptr, module, this);
    if (Handle == nullptr) throw Exception(u"Error creating window");
    try {
        CreateControls();
    } catch (...) {
        DestroyWindow(Handle);  // the destructor does not run for a half-made window
        throw;
    }
    LayOut();
}

TForm_main::~TForm_main() {
    if (Handle != nullptr) DestroyWindow(Handle);
}

void TForm_main::CreateControls() {
    const HINSTANCE module = GetModuleHandleW(nullptr);
    const FormScaling& s = scaling_;
    // Takes design units and scales them here, so callers must not scale first. For a child window
    // the menu argument carries the control's identifier.
    const auto control = [&](HWND parent, const wchar_t* windowClass, const wchar_t* text, DWORD style,
                             DWORD extendedStyle, int left, int top, int width, int height, int id) {
        const HWND made = CreateWindowExW(extendedStyle, windowClass, text, WS_CHILD | WS_VISIBLE | style, s.Scale(left),
                                          s.Scale(top), s.Scale(width), s.Scale(height), parent,
                                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), module, nullptr);
        SendMessageW(made, WM_SETFONT, reinterpret_cast<WPARAM>(fonts_->form), FALSE);
        return made;
    };
    // Reads dp1 at the time of the call, so the panel must exist before the first label is made.
    const auto label = [&](int left, int top, const wchar_t* caption, HFONT font) {
        return std::make_unique<TLabel>(dp1->Handle, s.Scale(left), s.Scale(top), std::u16string(FromWide(caption)),
                                        font);
    };

    dp1 = std::make_unique<TAIFileDropPan>(Handle);
    dp1->SetOnDragFile([this](TAIFileDropPan* sender, const TStringList& files) { dp1DragFile(sender, files); });
    dp1->WriteAcceptFile(true);
    const HWND panel = dp1->Handle;

    // Each edit box comes right after its caption in the z-order, which
    // makes the caption its name to assistive technology, as in a dialog.
    constexpr DWORD kEdit = WS_TABSTOP | ES_AUTOHSCROLL;
    lbl1 = label(8, 12, kLbl1Caption, fonts_->form);
    edt1 = control(panel, WC_EDITW, L"", kEdit, WS_EX_CLIENTEDGE, 96, 8, 365, 24, kEdt1);
    lbl2 = label(476, 12, kLbl2Caption, fonts_->form);
    edt2 = control(panel, WC_EDITW, L"*.*", kEdit, WS_EX_CLIENTEDGE, 530, 8, 113, 24, kEdt2);
    lbl3 = label(12, 58, kLbl3Caption, fonts_->form);
    edt3 = control(panel, WC_EDITW, L"", kEdit, WS_EX_CLIENTEDGE, 96, 54, 145, 24, kEdt3);
    lbl4 = label(12, 100, kLbl4Caption, fonts_->slogan);
    lbl4->SetColor(kGreen);
    lbl5 = label(76, 132, kLbl5Caption, fonts_->link);
    lbl5->SetColor(kMaroon);
    lbl5->SetCursor(LoadCursorW(nullptr, IDC_HAND));
    lbl5->SetOnClick([this] { lbl5Click(lbl5.get()); });
    // Tab follows the order of creation: the three edit boxes, the two check boxes, the button,
    // then the results box.
    chk1 = control(panel, WC_BUTTONW, kChk1Caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 256, 52, 77, 29, kChk1);
    chk2 = control(panel, WC_BUTTONW, kChk2Caption, WS_TABSTOP | BS_AUTOCHECKBOX, 0, 340, 56, 133, 21, kChk2);
    btn1 = control(panel, WC_BUTTONW, kBtn1Caption, WS_TABSTOP | BS_PUSHBUTTON, 0, 536, 44, 113, 45, kBtn1);
    // Read-only, word wrap (no horizontal scrolling), a vertical scroll bar.
    mmo1 = control(Handle, WC_EDITW, L"", WS_TABSTOP | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                   WS_EX_CLIENTEDGE, 0, kPanelHeight, kClientWidth, kClientHeight - kPanelHeight, kMmo1);
    SendMessageW(mmo1, EM_SETLIMITTEXT, 0, 0);  // no limit
    SetWindowSubclass(mmo1, &ResultsBoxKeys, 0, 0);
    AttachResultsMenu(mmo1);
}

// The panel keeps its scaled height across the full width, and the results box takes what is left.
// At design scale a client height of 442 leaves 442 - 165 = 277; a height of 100 would leave -65,
// which is held at 0.
void TForm_main::LayOut() {
    RECT client;
    GetClientRect(Handle, &client);
    const int panelHeight = scaling_.Scale(kPanelHeight);
    SetWindowPos(dp1->Handle, nullptr, 0, 0, client.right, panelHeight, SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(mmo1, nullptr, 0, panelHeight, client.right, std::max<int>(0, client.bottom - panelHeight),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm_main::Show() {
    ShowWindow(Handle, SW_SHOWNORMAL);
    UpdateWindow(Handle);
    SetFocus(edt1);
}

void TForm_main::dp1DragFile(TAIFileDropPan* /*Sender*/, const TStringList& FileList) {
    SetWindowTextW(edt1, Wide(StringAt(FileList, 0)));
}

void TForm_main::btn1Click(HWND /*Sender*/) {
    // Declared first and so destroyed last, after the line writer and the wait pointer are gone.
    const PaintingHeld resultsHeld(mmo1);
    SetWindowTextW(mmo1, L"");
    SearchSettings settings;
    settings.ignoreCase = IsTicked(chk2);
    settings.searchText = WindowText(edt3);  // folded by the search when ignoreCase
    settings.useUtf8 = IsTicked(chk1);
    const std::u16string extensions = WindowText(edt2);
    // The boxes are read in full before the search starts, so the run works on copies.
    const std::u16string folder = WindowText(edt1);
    const WaitCursor waiting;
    TMemoLines mmo1Lines(mmo1);
    Search(settings, mmo1Lines).Run(folder, extensions);
    // Reached only when the search returns normally; an exception skips it and goes to RunHandler,
    // which shows it.
    mmo1Lines.Flush();
}

void TForm_main::lbl5Click(TLabel* /*Sender*/) { ShellOpen(std::u16string(kMakerHomePage), u"", SW_SHOWNORMAL); }

LRESULT TForm_main::HandleMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_COMMAND:
            // A menu command arrives with a null lParam, and BN_CLICKED is 0, so without the null
            // test such a command would pass for a click while btn1 is not yet made.
            if (reinterpret_cast<HWND>(lParam) == btn1 && btn1 != nullptr && HIWORD(wParam) == BN_CLICKED) {
                RunHandler([this] { btn1Click(btn1); });
                return 0;
            }
            break;
        case WM_CTLCOLORSTATIC: {
            // The read-only results box keeps the window colour of an edit box.
            const bool results = reinterpret_cast<HWND>(lParam) == mmo1;
            const auto dc = reinterpret_cast<HDC>(wParam);
            // Text background and returned brush must be the same colour, or the text would stand
            // on patches of another shade. The system owns the brushes, so they are not deleted.
            SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
            SetBkColor(dc, GetSysColor(results ? COLOR_WINDOW : COLOR_BTNFACE));
            return reinterpret_cast<LRESULT>(GetSysColorBrush(results ? COLOR_WINDOW : COLOR_BTNFACE));
        }
        case WM_SIZE:
            // WM_SIZE can arrive while the window is still being created, before there are
            // controls to place; the constructor calls LayOut itself at the end.
            if (dp1 != nullptr && mmo1 != nullptr) LayOut();
            return 0;
        case WM_ACTIVATE:
            // The focus comes back to the control that had it.
            if (LOWORD(wParam) == WA_INACTIVE) {
                // IsChild also accepts controls nested in the panel. Focus held elsewhere leaves
                // the remembered control unchanged.
                if (const HWND focus = GetFocus(); focus != nullptr && IsChild(Handle, focus)) focused_ = focus;
            } else {
                // Before any control has been remembered, or when the remembered one no longer
                // exists, the folder box gets the focus.
                SetFocus(focused_ != nullptr && IsWindow(focused_) ? focused_ : edt1);
            }
            return 0;
        case WM_SETFOCUS:
            // Focus that lands on the window itself is passed on to a control, so that the
            // keyboard has a target.
            SetFocus(focused_ != nullptr && IsWindow(focused_) ? focused_ : edt1);
            return 0;
    }
    return DefWindowProcW(Handle, message, wParam, lParam);
}

}  // namespace textsearch::ui
