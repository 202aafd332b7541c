// The main window: the inputs on the drop panel, the search command, the
// results box and the link to the maker's page, in the plain Win32 API.
#pragma once

#include <windows.h>

#include <memory>
#include <string>

#include "FileDropPan.h"
#include "Label.h"
#include "form_scaling.h"

namespace textsearch::ui {

// The window's caption.
inline constexpr wchar_t kFormCaption[] = L"岚舟文本文件搜索工具";

class TForm_main {
public:
    // Creates the window, hidden, with every control of its design, scaled to
    // a screen of `screenPixelsPerInch` (0: the screen's own) and centred on
    // the desktop.
    explicit TForm_main(int screenPixelsPerInch = 0);
    ~TForm_main();
    TForm_main(const TForm_main&) = delete;
    TForm_main& operator=(const TForm_main&) = delete;

    // Shows the window with the focus in the folder box.
    void Show();

    // Puts the first dropped path into the folder box; fails with
    // EStringListError when the drop brought none.
    void dp1DragFile(TAIFileDropPan* Sender, const TStringList& FileList);
    // One search with the boxes' texts and ticks; the hits fill mmo1.
    void btn1Click(HWND Sender);
    // Opens the maker's home page.
    void lbl5Click(TLabel* Sender);

    const FormScaling& Scaling() const { return scaling_; }

    HWND Handle = nullptr;
    LRESULT HandleMessage(UINT message, WPARAM wParam, LPARAM lParam);

private:
    class Fonts;
    void CreateControls();
    void LayOut();

    std::wstring faceName_;  // of every control's font
    FormScaling scaling_;
    std::unique_ptr<Fonts> fonts_;
    HWND focused_ = nullptr;

public:
    std::unique_ptr<TAIFileDropPan> dp1;
    std::unique_ptr<TLabel> lbl1;
    HWND edt1 = nullptr;
    std::unique_ptr<TLabel> lbl2;
    HWND edt2 = nullptr;
    std::unique_ptr<TLabel> lbl3;
    HWND edt3 = nullptr;
    HWND chk1 = nullptr;
    HWND chk2 = nullptr;
    HWND btn1 = nullptr;
    HWND mmo1 = nullptr;
    std::unique_ptr<TLabel> lbl4;
    std::unique_ptr<TLabel> lbl5;
};

// The one main window.
extern TForm_main* Form_main;

}  // namespace textsearch::ui
