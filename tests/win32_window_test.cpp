// The Win32 window driven in-process: real window messages, real keyboard
// input, and drops built the way the shell builds them.
#include <windows.h>
#include <oleacc.h>
#include <shellapi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "FileDropPan.h"
#include "Label.h"
#include "ShellOpen.h"
#include "Unit_main.h"
#include "application.h"
#include "form_scaling.h"
#include "import_slot.h"
#include "max_path_wall.h"
#include "memo_lines.h"
#include "open_hit.h"
#include "results_menu.h"
#include "screen_pixels.h"
#include "test_support.h"
#include "wide.h"
#include "textsearch/search.h"
#include "textsearch/system_error_text.h"

namespace textsearch::ui {
namespace {

using textsearch::testing::TempFolder;
using textsearch::testing::U16;
using textsearch::testing::U8;

std::u16string TextOf(HWND window) { return WindowText(window); }
std::string Text(HWND window) { return U8(TextOf(window)); }
void SetText(HWND window, const std::string& text) {
    const std::u16string wide = U16(text);
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(wide.c_str()));
}

// Handles what is waiting, and what arrives within `milliseconds`.
void Pump(DWORD milliseconds = 0) {
    // With 0 milliseconds the unsigned comparison is false at once, so the loop body runs exactly
    // once and does not sleep. Otherwise it polls every 5 ms until the time is over.
    const DWORD start = GetTickCount();
    do {
        ProcessPendingMessages();
        if (milliseconds > 0) Sleep(5);
    } while (GetTickCount() - start < milliseconds);
    // The last turn of the loop may end in a sleep. This pass handles what arrived during it.
    ProcessPendingMessages();
}

// The rectangle is mapped as two points, its top left and bottom right corners, from screen
// coordinates to those of the parent's client area. The tables of expected places are written in
// the latter.
RECT PlaceInParent(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    MapWindowPoints(HWND_DESKTOP, GetParent(window), reinterpret_cast<POINT*>(&place), 2);
    return place;
}

// A window that answers WM_GETFONT with null, meaning the system font, leaves the structure
// zeroed, so its height reads as 0.
LOGFONTW FontOf(HWND window) {
    LOGFONTW font{};
    GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof(font), &font);
    return font;
}

// True only when all the bits of `style` are set. A check that several styles are absent therefore
// needs one call for each of them.
bool HasStyle(HWND window, LONG style) { return (GetWindowLongW(window, GWL_STYLE) & style) == style; }
// DragAcceptFiles sets and clears this extended style, so it tells whether a window is registered
// for drops at the moment.
bool TakesDrops(HWND window) { return (GetWindowLongW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES) != 0; }

// The lines of the results box, which are joined by CR LF.
std::vector<std::string> Lines(HWND memo) {
    const std::string text = Text(memo);
    std::vector<std::string> lines;
    // Without this an empty box would count as one empty line, as the last push below always adds
    // what follows the final line end. "a\r\nb" gives two lines, and a line end at the very end
    // would give an empty third.
    if (text.empty()) return lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    lines.push_back(text.substr(start));
    return lines;
}

// Real keyboard input: a key pressed and let go, then handled.
void PressKey(WORD key, bool withShift = false) {
    // All the events go into one SendInput call, so no other input can come between Shift and the
    // key. The system sends them to the foreground window's focused control, which is why the
    // fixture brings its window to the front first.
    std::vector<INPUT> inputs;
    const auto add = [&](WORD virtualKey, DWORD flags) {
        INPUT input{};
        input.type = INPUT_KEYBOARD;
        input.ki.wVk = virtualKey;
        input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
        input.ki.dwFlags = flags;
        inputs.push_back(input);
    };
    if (withShift) add(VK_SHIFT, 0);
    add(key, 0);
    add(key, KEYEVENTF_KEYUP);
    if (withShift) add(VK_SHIFT, KEYEVENTF_KEYUP);
    // SendInput returns how many events it inserted, and fewer means the input was blocked. The
    // assertion leaves only this helper; the test that called it runs on with a failure recorded.
    ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
    // Injected keys reach the thread's queue some time after SendInput returns, so a single pass
    // over the queue could miss them.
    Pump(150);
}

// A drop block as the shell makes it: DROPFILES, then the wide names, each
// ending with a null, and one more null at the end.
HDROP MakeDrop(const std::vector<std::u16string>& paths) {
    // Starts at 1 for the null that ends the whole list. For "ab" and "c" it comes to 1 + 3 + 2 =
    // 6 characters: a, b, null, c, null, null.
    std::size_t characters = 1;
    for (const auto& path : paths) characters += path.size() + 1;
    const HGLOBAL block = GlobalAlloc(GHND, sizeof(DROPFILES) + characters * sizeof(wchar_t));
    auto* header = static_cast<DROPFILES*>(GlobalLock(block));
    header->pFiles = sizeof(DROPFILES);
    header->fWide = TRUE;
    auto* names = reinterpret_cast<char16_t*>(header + 1);
    // GHND memory is zeroed, so the nulls are already in place. Each step copies a name and moves
    // one past its end, leaving the null there untouched.
    for (const auto& path : paths) names = std::copy(path.begin(), path.end(), names) + 1;
    GlobalUnlock(block);
    // A drop handle is the global memory handle itself. By the shell's convention the window that
    // receives WM_DROPFILES releases it, so nothing on this side frees it.
    return static_cast<HDROP>(block);
}

// The window that the shell gives a drop at `point` (screen coordinates):
// the nearest one, from the window under the point outwards, that takes
// drops; none when no window on the way does.
HWND DropTargetAt(POINT point) {
    // WindowFromPoint goes by what is really on the screen, so the window must be visible and
    // uncovered at that point. The walk outwards ends with null after the top-level window.
    HWND window = WindowFromPoint(point);
    while (window != nullptr && !TakesDrops(window)) window = GetParent(window);
    return window;
}

POINT CentreOf(HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    return {(place.left + place.right) / 2, (place.top + place.bottom) / 2};
}

// What the system's accessibility layer answers for a window's client, as a
// screen reader asks it.
struct AccessibleAnswer {
    // Starts as a failure, so an answer that was never filled in cannot pass for a success.
    HRESULT found = E_FAIL;
    std::string name;
    LONG role = 0;
    LONG state = 0;
    std::string defaultAction;
    HRESULT defaultActionDone = E_FAIL;  // only when asked to do it
};

// Takes over the string: it is copied and then freed here, so the caller must not use `text`
// afterwards. A null string gives an empty one, and SysFreeString accepts null.
std::string Taken(BSTR text) {
    std::string taken = text != nullptr ? U8(std::u16string(FromWide(text))) : std::string();
    SysFreeString(text);
    return taken;
}

AccessibleAnswer AskAccessibility(HWND window, bool doDefaultAction = false) {
    AccessibleAnswer answer;
    IAccessible* object = nullptr;
    answer.found = AccessibleObjectFromWindow(window, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                              reinterpret_cast<void**>(&object));
    // Without an object the other fields keep their starting values: empty texts, zero role and
    // state.
    if (FAILED(answer.found) || object == nullptr) return answer;
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR text = nullptr;
    if (SUCCEEDED(object->get_accName(self, &text))) answer.name = Taken(text);
    VARIANT value;
    VariantInit(&value);
    // A role may also be answered as a string. Only a number is taken over, and VariantClear then
    // releases whatever else the variant held before it is used again.
    if (SUCCEEDED(object->get_accRole(self, &value)) && value.vt == VT_I4) answer.role = value.lVal;
    VariantClear(&value);
    if (SUCCEEDED(object->get_accState(self, &value)) && value.vt == VT_I4) answer.state = value.lVal;
    VariantClear(&value);
    // Taken has already freed the string this pointed to. A call may succeed with S_FALSE and set
    // nothing, and the old pointer must not be read or freed a second time then.
    text = nullptr;
    if (SUCCEEDED(object->get_accDefaultAction(self, &text))) answer.defaultAction = Taken(text);
    // Done last, so that the name, role and state above are those from before the action.
    if (doDefaultAction) answer.defaultActionDone = object->accDoDefaultAction(self);
    object->Release();
    return answer;
}

// A path of the build, which is a host path, as the program sees it: Wine's
// Z: drive is the host's root.
std::u16string BuildPath(const std::string& hostPath) {
    // "/build/app.exe" becomes "Z:\build\app.exe". A path that does not start with a slash gets no
    // drive, only its slashes turned round.
    std::u16string path = U16(hostPath);
    if (!path.empty() && path[0] == u'/') path = u"Z:" + path;
    std::replace(path.begin(), path.end(), u'/', u'\\');
    return path;
}

std::string ClassOf(HWND window) {
    wchar_t name[64] = {};
    GetClassNameW(window, name, 64);
    return U8(std::u16string(FromWide(name)));
}

class Win32Window : public ::testing::Test {
protected:
    // Each fixture class is a test suite of its own, so this runs once for each of them, and one
    // of the scaling tests makes the same call. InitializeApplication must therefore bear being
    // called more than once in a process.
    static void SetUpTestSuite() { InitializeApplication(); }
    void SetUp() override {
        // The density is fixed at 96 dots per inch, so the pixel numbers in the tests hold
        // whatever the real screen has.
        window = std::make_unique<TForm_main>(96);
        Form_main = window.get();
        window->Show();
        // Keys and clicks made with SendInput go to the window in front, so the tests that use
        // them depend on this.
        SetForegroundWindow(window->Handle);
        Pump(50);
    }
    void TearDown() override {
        // The global pointer is cleared before the window goes, so it never points to a destroyed
        // one. The Pump at the end handles messages still queued, which would otherwise run in the
        // next test.
        Form_main = nullptr;
        window.reset();
        Pump();
    }

    // The message is sent, not posted, so the panel has dealt with the drop by the time this
    // returns, and the tests can look at the boxes at once.
    void Drop(const std::vector<std::u16string>& paths) {
        EXPECT_EQ(SendMessageW(window->dp1->Handle, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths)), 0), 0);
    }
    // BM_CLICK is sent too, so the button's handler runs within the call. Pump then handles what
    // it left in the queue.
    void Press() {
        SendMessageW(window->btn1, BM_CLICK, 0, 0);
        Pump();
    }

    std::unique_ptr<TForm_main> window;
};

TEST_F(Win32Window, StartsWithTheDesignsValues) {
    TForm_main& w = *window;
    EXPECT_EQ(TextOf(w.Handle), std::u16string(kFormCaption, kFormCaption + wcslen(kFormCaption)));
    RECT client;
    GetClientRect(w.Handle, &client);
    EXPECT_EQ(client.right, 680);
    EXPECT_EQ(client.bottom, 442);
    // Centred on the desktop.
    const POINT centre = CentreOf(w.Handle);
    // The virtual screen spans all monitors and may start at a negative coordinate. With one
    // monitor of 1920 pixels on each side of zero, the centre is -1920 + 3840 / 2 = 0. One pixel
    // is allowed for halving odd sizes.
    EXPECT_NEAR(centre.x, GetSystemMetrics(SM_XVIRTUALSCREEN) + GetSystemMetrics(SM_CXVIRTUALSCREEN) / 2, 1);
    EXPECT_NEAR(centre.y, GetSystemMetrics(SM_YVIRTUALSCREEN) + GetSystemMetrics(SM_CYVIRTUALSCREEN) / 2, 1);

    const HWND panel = w.dp1->Handle;
    struct Expected {
        const char* name;
        HWND control;
        HWND parent;
        int left, top, width, height;  // a width of 0: sized to the caption
        const char* text;
    };
    // Places are relative to the parent, so those of the controls on the panel do not depend on
    // where the panel is. The panel and the results box fill the client area between them: 165 +
    // 277 = 442 rows.
    const Expected controls[] = {
        {"dp1", panel, w.Handle, 0, 0, 680, 165, ""},
        {"lbl1", w.lbl1->Handle, panel, 8, 12, 0, 0, "搜索文件夹"},
        {"lbl2", w.lbl2->Handle, panel, 476, 12, 0, 0, "扩展名"},
        {"lbl3", w.lbl3->Handle, panel, 12, 58, 0, 0, "搜索内容"},
        {"lbl4", w.lbl4->Handle, panel, 12, 100, 0, 0, "岚舟软件工作室，专业定制各类软件。智者用软件替自己工作。"},
        {"lbl5", w.lbl5->Handle, panel, 76, 132, 0, 0, "到岚舟软件工作室官网下载更多好用软件"},
        {"edt1", w.edt1, panel, 96, 8, 365, 24, ""},
        {"edt2", w.edt2, panel, 530, 8, 113, 24, "*.*"},
        {"edt3", w.edt3, panel, 96, 54, 145, 24, ""},
        {"chk1", w.chk1, panel, 256, 52, 77, 29, "UTF8"},
        {"chk2", w.chk2, panel, 340, 56, 133, 21, "大小写不区分"},
        {"btn1", w.btn1, panel, 536, 44, 113, 45, "搜索"},
        {"mmo1", w.mmo1, w.Handle, 0, 165, 680, 277, ""},
    };
    for (const Expected& c : controls) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetParent(c.control), c.parent);
        EXPECT_TRUE(IsWindowVisible(c.control));
        const RECT place = PlaceInParent(c.control);
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.top, c.top);
        if (c.width > 0) {
            EXPECT_EQ(place.right - place.left, c.width);
            EXPECT_EQ(place.bottom - place.top, c.height);
        } else {
            // The width of a label depends on the font in use, so only that it has one is checked,
            // and its height is left alone.
            EXPECT_GT(place.right - place.left, 0);
        }
        EXPECT_EQ(Text(c.control), c.text);
        // Every control but the two labels with fonts of their own uses the
        // window's font.
        const LOGFONTW font = FontOf(c.control);
        // The panel is left out, as the tests expect nothing of its font. A negative height is
        // that of the characters without the space above them: 16 pixels, or 12 points at 96 dots
        // per inch.
        if (c.control != panel) {
            EXPECT_EQ(font.lfHeight, -16);
            EXPECT_EQ(U8(std::u16string(font.lfFaceName, font.lfFaceName + wcslen(font.lfFaceName))), "宋体");
            EXPECT_EQ(font.lfItalic != 0, c.control == w.lbl4->Handle);
            EXPECT_EQ(font.lfUnderline != 0, c.control == w.lbl5->Handle);
        }
    }
    EXPECT_EQ(w.lbl4->Color(), RGB(0, 128, 0));
    EXPECT_EQ(w.lbl5->Color(), RGB(128, 0, 0));
    EXPECT_EQ(w.lbl1->Color(), GetSysColor(COLOR_WINDOWTEXT));

    // The results box: read-only, word wrap, a vertical scroll bar.
    EXPECT_TRUE(HasStyle(w.mmo1, ES_MULTILINE | ES_READONLY | WS_VSCROLL));
    // A multiline edit box wraps its words just when it has neither this style nor a horizontal
    // scroll bar, so adding either would turn the wrapping off.
    EXPECT_FALSE(HasStyle(w.mmo1, ES_AUTOHSCROLL));
    EXPECT_FALSE(HasStyle(w.mmo1, WS_HSCROLL));
    // Neither default nor cancel: no button answers Enter or Esc.
    EXPECT_EQ(GetWindowLongW(w.btn1, GWL_STYLE) & BS_TYPEMASK, BS_PUSHBUTTON);
    // Dialog keyboard handling sends Enter to the control numbered IDOK and Esc to IDCANCEL when
    // there is no default button. A control with one of these numbers would start answering the
    // keys whatever its style.
    EXPECT_EQ(GetDlgItem(panel, IDOK), nullptr);
    EXPECT_EQ(GetDlgItem(panel, IDCANCEL), nullptr);
    EXPECT_EQ(GetDlgItem(w.Handle, IDOK), nullptr);
    for (HWND box : {w.chk1, w.chk2}) {
        // The types of button are values and not separate bits, so the type is masked out and
        // compared whole.
        EXPECT_EQ(GetWindowLongW(box, GWL_STYLE) & BS_TYPEMASK, BS_AUTOCHECKBOX);
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }
    // No limit on the results' length; the window's face is the button face,
    // the read-only results box keeps an edit box's window colour.
    EXPECT_GE(static_cast<unsigned long long>(SendMessageW(w.mmo1, EM_GETLIMITTEXT, 0, 0)), 0x7FFFFFFEull);
    // GetSysColorBrush gives out one shared brush for each system colour, so comparing handles is
    // enough to compare colours.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(GetClassLongPtrW(w.Handle, GCLP_HBRBACKGROUND)), GetSysColorBrush(COLOR_BTNFACE));
    const HDC dc = GetDC(w.mmo1);
    // A read-only edit box asks its parent for colours with WM_CTLCOLORSTATIC, the message labels
    // use too. The window has to tell the two apart, or the results would get the grey of the
    // labels.
    EXPECT_EQ(reinterpret_cast<HBRUSH>(SendMessageW(w.Handle, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc),
                                                    reinterpret_cast<LPARAM>(w.mmo1))),
              GetSysColorBrush(COLOR_WINDOW));
    ReleaseDC(w.mmo1, dc);
    // Only the panel takes drops, and its setter withdraws and registers.
    EXPECT_TRUE(TakesDrops(panel));
    EXPECT_TRUE(w.dp1->AcceptFile());
    // Turned off and on again, and it has to end on, because the panel is the one place that takes
    // drops.
    w.dp1->WriteAcceptFile(false);
    EXPECT_FALSE(TakesDrops(panel));
    w.dp1->WriteAcceptFile(true);
    EXPECT_TRUE(TakesDrops(panel));
    for (HWND other : {w.Handle, w.edt1, w.edt2, w.edt3, w.chk1, w.chk2, w.btn1, w.mmo1, w.lbl1->Handle})
        EXPECT_FALSE(TakesDrops(other));

    EXPECT_EQ(GetFocus(), w.edt1);
}

// Called once for each matching font. Returning 0 ends the enumeration at the first, as one is
// enough to know.
int CALLBACK NoteFace(const LOGFONTW*, const TEXTMETRICW*, DWORD, LPARAM found) {
    *reinterpret_cast<bool*>(found) = true;
    return 0;
}

bool FaceIsInstalled(const wchar_t* face) {
    LOGFONTW pattern{};
    // With DEFAULT_CHARSET the face is looked for in every character set. A particular one would
    // hide a font that is installed but does not cover that set.
    pattern.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(pattern.lfFaceName, face, LF_FACESIZE);
    const HDC screen = GetDC(nullptr);
    bool found = false;
    EnumFontFamiliesExW(screen, &pattern, &NoteFace, reinterpret_cast<LPARAM>(&found), 0);
    ReleaseDC(nullptr, screen);
    return found;
}

// The characters of `control`'s text that its font has no glyph for.
std::u16string MissingGlyphs(HWND control) {
    const std::u16string text = TextOf(control);
    const HDC dc = GetDC(control);
    // Glyphs are looked up in the font selected into the device context, so the control's own font
    // goes in first. The earlier object is put back before the context is released.
    const HGDIOBJ before = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    std::vector<WORD> glyphs(text.size());
    // The flag has characters without a glyph marked as 0xFFFF. Without it they would come back as
    // the font's default glyph, the empty box, and look found.
    EXPECT_NE(GetGlyphIndicesW(dc, reinterpret_cast<const wchar_t*>(text.c_str()), static_cast<int>(text.size()),
                               glyphs.data(), GGI_MARK_NONEXISTING_GLYPHS),
              GDI_ERROR);
    SelectObject(dc, before);
    ReleaseDC(control, dc);
    std::u16string missing;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (glyphs[i] == 0xFFFF) missing += text[i];
    return missing;
}

// Run twice: as every window test, where the system has "宋体", and with
// TEXTSEARCH_FONTS=without-song in a Wine prefix without it.
TEST_F(Win32Window, TheCaptionsAreDrawnInAFaceWithTheirGlyphs) {
    const char* fonts = std::getenv("TEXTSEARCH_FONTS");
    const bool withoutSong = fonts != nullptr && std::string(fonts) == "without-song";
    // The run's variable and the fonts really installed must agree. Otherwise the test would check
    // the wrong one of the two cases below and could pass without having tried the other.
    ASSERT_EQ(FaceIsInstalled(L"宋体"), !withoutSong) << "the run's fonts are not what it was set up with";
    TForm_main& w = *window;
    const LOGFONTW form = FontOf(w.lbl1->Handle);
    const std::wstring face(form.lfFaceName);
    if (withoutSong) {
        // Without the design's face, the window must settle on another that is really installed.
        // Which one is left open; the glyph check below decides whether it will do.
        EXPECT_NE(face, L"宋体");
        EXPECT_TRUE(FaceIsInstalled(face.c_str())) << U8(std::u16string(face.begin(), face.end()));
    } else {
        EXPECT_EQ(face, L"宋体");
    }
    // The edit boxes and the results box that start empty are left out, as they have no characters
    // to look up.
    for (HWND control : {w.lbl1->Handle, w.lbl2->Handle, w.lbl3->Handle, w.lbl4->Handle, w.lbl5->Handle, w.chk1,
                         w.chk2, w.btn1, w.edt2}) {
        EXPECT_EQ(FontOf(control).lfFaceName, face);
        EXPECT_EQ(U8(MissingGlyphs(control)), "") << Text(control);
    }
}

TEST_F(Win32Window, ClosingTheWindowEndsTheMessageLoop) {
    const HWND form = window->Handle;
    // Posted, so that it is the message loop that finds it. RunMessageLoop returns only if closing
    // the window ends the loop, so when that breaks this test hangs instead of failing.
    PostMessageW(form, WM_CLOSE, 0, 0);
    RunMessageLoop(form);
    EXPECT_FALSE(IsWindow(form));
    // The object outlives its window and is deleted only in TearDown, so its handle has to be null
    // by then and not that of a window that is gone.
    EXPECT_EQ(window->Handle, nullptr);
}

TEST_F(Win32Window, TabGoesThroughThePanelIntoTheResultsAndBack) {
    TForm_main& w = *window;
    // The first box stands at the end again, so the pairs also cover the step from the results
    // back to the start, and that step backwards.
    const std::vector<HWND> order{w.edt1, w.edt2, w.edt3, w.chk1, w.chk2, w.btn1, w.mmo1, w.edt1};
    for (std::size_t i = 0; i + 1 < order.size(); ++i) {
        EXPECT_EQ(GetNextDlgTabItem(w.Handle, order[i], FALSE), order[i + 1]) << i;
        EXPECT_EQ(GetNextDlgTabItem(w.Handle, order[i + 1], TRUE), order[i]) << i;
    }
    // The same with the real key, the results box included.
    ASSERT_EQ(GetFocus(), w.edt1);
    for (std::size_t i = 1; i < order.size(); ++i) {
        PressKey(VK_TAB);
        EXPECT_EQ(GetFocus(), order[i]) << "after " << i << " Tab";
    }
    // The loop above ended on the first edit box, so going back from it must wrap round to the
    // results.
    PressKey(VK_TAB, true);
    EXPECT_EQ(GetFocus(), w.mmo1) << "after Shift+Tab";
}

TEST_F(Win32Window, TheLinkShowsTheHandPointer) {
    const auto pointerOver = [](HWND label) {
        // The low half of the last argument is the part of the window hit, the high half the mouse
        // message behind it. Sent like this, the pointer's shape can be read without moving the
        // real mouse.
        SendMessageW(label, WM_SETCURSOR, reinterpret_cast<WPARAM>(label), MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
        return GetCursor();
    };
    // The system's pointers are shared, and loading one again gives the same handle, so handles
    // can be compared.
    EXPECT_EQ(pointerOver(window->lbl5->Handle), LoadCursorW(nullptr, IDC_HAND));
    EXPECT_EQ(pointerOver(window->lbl4->Handle), LoadCursorW(nullptr, IDC_ARROW));
}

TEST_F(Win32Window, ControlsAsAssistiveTechnologySeesThem) {
    TForm_main& w = *window;
    // An edit box is named by the static text just before it in the z-order.
    const struct {
        HWND box;
        TLabel* caption;
        const char* name;
    } boxes[] = {{w.edt1, w.lbl1.get(), "搜索文件夹"}, {w.edt2, w.lbl2.get(), "扩展名"}, {w.edt3, w.lbl3.get(), "搜索内容"}};
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        // The order in which the controls are created decides this. A control put between a
        // caption and its box would take the name away from the box, though nothing would look
        // different.
        EXPECT_EQ(GetWindow(b.box, GW_HWNDPREV), b.caption->Handle);
        EXPECT_EQ(ClassOf(b.caption->Handle), "Static");
        const AccessibleAnswer box = AskAccessibility(b.box);
        ASSERT_EQ(box.found, S_OK);
        EXPECT_EQ(box.name, b.name);
        EXPECT_EQ(box.role, ROLE_SYSTEM_TEXT);
        // The caption goes by its own text, so label and box are read out alike.
        EXPECT_EQ(AskAccessibility(b.caption->Handle).name, b.name);
    }
    // Wine's layer tells buttons and static texts only as clients; the names
    // are what a reader speaks.
    const struct {
        HWND control;
        const char* name;
    } named[] = {{w.chk1, "UTF8"},
                 {w.chk2, "大小写不区分"},
                 {w.btn1, "搜索"},
                 {w.lbl4->Handle, "岚舟软件工作室，专业定制各类软件。智者用软件替自己工作。"},
                 {w.lbl5->Handle, "到岚舟软件工作室官网下载更多好用软件"}};
    for (const auto& c : named) {
        SCOPED_TRACE(c.name);
        const AccessibleAnswer control = AskAccessibility(c.control);
        ASSERT_EQ(control.found, S_OK);
        EXPECT_EQ(control.name, c.name);
    }
    // Only the label that opens something is a link.
    for (TLabel* label : {w.lbl1.get(), w.lbl2.get(), w.lbl3.get(), w.lbl4.get()}) {
        const AccessibleAnswer caption = AskAccessibility(label->Handle);
        EXPECT_NE(caption.role, ROLE_SYSTEM_LINK);
        EXPECT_EQ(caption.state & STATE_SYSTEM_LINKED, 0);
    }
    const AccessibleAnswer link = AskAccessibility(w.lbl5->Handle);
    // The role says what the object is and the state bit that it is linked. Both are checked,
    // since a reader may go by either.
    EXPECT_EQ(link.role, ROLE_SYSTEM_LINK);
    EXPECT_NE(link.state & STATE_SYSTEM_LINKED, 0);
    EXPECT_EQ(link.defaultAction, "Jump");
    // The results box is a text the reader can read; the tab order is kept.
    EXPECT_EQ(AskAccessibility(w.mmo1).role, ROLE_SYSTEM_TEXT);
    EXPECT_EQ(GetNextDlgTabItem(w.dp1->Handle, w.edt1, FALSE), w.edt2);
}

TEST_F(Win32Window, ALinksDefaultActionIsItsClick) {
    // A label of the test's own, so that clicking it runs only the counter below and not what the
    // window's link does.
    TLabel link(window->dp1->Handle, 0, 0, u"link", static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    int clicks = 0;
    link.SetOnClick([&clicks] { ++clicks; });
    const AccessibleAnswer asked = AskAccessibility(link.Handle, true);
    EXPECT_EQ(asked.role, ROLE_SYSTEM_LINK);
    EXPECT_EQ(asked.name, "link");
    EXPECT_EQ(asked.defaultActionDone, S_OK);
    EXPECT_EQ(clicks, 0) << "the action is posted, not run within the request";
    // The posted click is waiting in the queue, and this runs it.
    Pump();
    EXPECT_EQ(clicks, 1);
    // Asked again after the label is gone, the object the reader holds fails.
    IAccessible* held = nullptr;
    // Gets a reference of the test's own, which keeps the object alive after the window it speaks
    // for has been destroyed.
    ASSERT_EQ(AccessibleObjectFromWindow(link.Handle, static_cast<DWORD>(OBJID_CLIENT), __uuidof(IAccessible),
                                         reinterpret_cast<void**>(&held)),
              S_OK);
    DestroyWindow(link.Handle);
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    // The object must notice that its label is gone and answer with a failure. The count further
    // down shows that no click was posted for it either.
    EXPECT_EQ(held->accDoDefaultAction(self), E_FAIL);
    // The last use of the object; the reference has to be given back even though the label no
    // longer exists.
    held->Release();
    Pump();
    EXPECT_EQ(clicks, 1);
}

class Win32Search : public Win32Window {
protected:
    void SetUp() override {
        Win32Window::SetUp();
        // Each file tells one setting from another. a.txt is always a hit and e.txt never; b.txt
        // is one only when case is ignored. c.bin shows that *.* takes any extension. d.txt holds
        // a byte that no UTF-8 text contains, so it is a hit only without the UTF8 box.
        tree.Write("a.txt", "a needle here");
        tree.Write("sub/b.txt", "A NEEDLE HERE");
        tree.Write("c.bin", "needle");
        tree.Write("d.txt", "needle \xFF");  // not UTF-8
        tree.Write("e.txt", "nothing");
        SetText(window->edt1, tree.path());
        SetText(window->edt3, "needle");
    }
    // The hits of the engine's search with the same settings, in walk order.
    std::vector<std::string> EngineHits(bool useUtf8, bool ignoreCase, const std::string& text) {
        // The same search made directly, without the window. The list it gives is the measure for
        // what the window shows, order included.
        SearchSettings settings;
        settings.searchText = U16(text);
        settings.useUtf8 = useUtf8;
        settings.ignoreCase = ignoreCase;
        TLineList hits;
        Search(settings, hits).Run(U16(tree.path()), u"*.*");
        std::vector<std::string> lines;
        for (const auto& line : hits.lines) lines.push_back(U8(line));
        return lines;
    }
    // The order of a walk depends on how the file system lists a folder, so lists written by hand
    // are compared sorted. The order itself is checked only against EngineHits.
    std::vector<std::string> Sorted(std::vector<std::string> lines) {
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    // Named tree like the folder in other fixtures. It is a member, so it is removed only after
    // TearDown has destroyed the window.
    TempFolder tree;
};

TEST_F(Win32Search, APressListsTheHitsInWalkOrder) {
    Press();
    const std::vector<std::string> hits = Lines(window->mmo1);
    EXPECT_EQ(Sorted(hits), Sorted({tree / "a.txt", tree / "c.bin", tree / "d.txt"}));
    EXPECT_EQ(hits, EngineHits(false, false, "needle"));
    // The search starts two characters before the end, so only a line end standing at the very end
    // can be found.
    EXPECT_EQ(Text(window->mmo1).find("\r\n", Text(window->mmo1).size() - 2), std::string::npos) << "no line end at the end";

    // The check boxes: strict UTF-8 drops d.txt; ignoring case adds b.txt.
    SendMessageW(window->chk1, BM_CLICK, 0, 0);
    Press();
    EXPECT_EQ(Sorted(Lines(window->mmo1)), Sorted({tree / "a.txt", tree / "c.bin"}));
    // Each click toggles, so this takes the UTF8 box off again and the next one turns ignoring
    // case on. "NEEDLE here" differs in case from both a.txt and b.txt, so neither would be a hit
    // without that.
    SendMessageW(window->chk1, BM_CLICK, 0, 0);
    SendMessageW(window->chk2, BM_CLICK, 0, 0);
    SetText(window->edt3, "NEEDLE here");
    Press();
    EXPECT_EQ(Lines(window->mmo1), EngineHits(false, true, "NEEDLE here"));
    EXPECT_EQ(Sorted(Lines(window->mmo1)), Sorted({tree / "a.txt", tree / "sub/b.txt"}));
}

TEST_F(Win32Search, ASecondPressShowsOnlyItsOwnHits) {
    Press();
    ASSERT_EQ(Lines(window->mmo1).size(), 3u);
    // A change after a search changes nothing until the next press.
    SetText(window->edt3, "nothing");
    // Still the three old hits, although the search text is now another one.
    EXPECT_EQ(Lines(window->mmo1).size(), 3u);
    Press();
    EXPECT_EQ(Lines(window->mmo1), std::vector<std::string>{tree / "e.txt"});
    // The same search once more must replace the list and not add to it, so there is still one
    // line.
    Press();
    EXPECT_EQ(Lines(window->mmo1), std::vector<std::string>{tree / "e.txt"});
    // An empty or missing folder, or an empty search text: an empty box, no
    // message.
    for (const auto& [folder, text] : {std::pair<std::string, std::string>{"", "needle"},
                                        {tree / "missing", "needle"},
                                        {tree.path(), ""}}) {
        // The box held a hit before the first of these rounds, so an empty box shows that the
        // press cleared it and not merely that nothing was added.
        SetText(window->edt1, folder);
        SetText(window->edt3, text);
        Press();
        EXPECT_EQ(Text(window->mmo1), "") << folder << " / " << text;
    }
}

TEST_F(Win32Search, FilesPastThePathLimitAreListed) {
    TempFolder deep;
    // The depths are 300 and 1000, both past the 260 characters of MAX_PATH.
    const std::vector<std::string> files = testing::WriteFilesAtDepths(deep, {300, 1000}, "needle");
    SetText(window->edt1, deep.path());
    {
        // As on a Windows that has not lifted the limit.
        const testing::MaxPathWall wall;
        // Only the search runs behind the wall. The files are written before it goes up, and the
        // results are compared after it has come down.
        Press();
        EXPECT_EQ(testing::MaxPathWall::Refused(), 0);
    }
    // Only the window's lines are sorted here, so the helper that wrote the files has to return
    // their paths in sorted order.
    EXPECT_EQ(Sorted(Lines(window->mmo1)), files);
}

// How many pixels of `window`'s client area, from row `fromRow` down, are not
// `colour` on the screen; the first such row in `firstRow`.
int PixelsOtherThan(HWND window, int fromRow, COLORREF colour, int& firstRow) {
    RECT client;
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    const testing::ScreenPixels pixels = testing::CapturePixels(dc, 0, 0, client.right, client.bottom);
    ReleaseDC(window, dc);
    // A COLORREF keeps red in its lowest byte, the captured pixels keep blue there, so the colour
    // is turned round first. RGB(255, 128, 0) is 0x0080FF as a COLORREF and 0xFF8000 here.
    const std::uint32_t wanted = GetRValue(colour) << 16 | GetGValue(colour) << 8 | GetBValue(colour);
    int other = 0;
    firstRow = -1;
    for (int y = std::max(fromRow, 0); y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            if (pixels.At(x, y) != wanted) {
                // Rows are gone through from the top, so the first pixel that differs fixes the
                // row and later ones leave it alone.
                if (firstRow < 0) firstRow = y;
                ++other;
            }
    return other;
}

TEST_F(Win32Search, AShortListAfterALongOneLeavesTheRestOfTheBoxBlank) {
    // Each first search lists `hits` files; the user may scroll back; the
    // next lists four. With a first list a screen or two long, clearing the
    // box scrolled it by about the box's height, and the slogan above came
    // to stand at its foot.
    struct Case {
        int hits;
        int scrollBack;  // lines
    };
    const Case cases[] = {{300, 0}, {300, 150}, {300, 300}, {25, 0}, {30, 0}, {36, 0}, {36, 4}, {42, 0}};
    const TempFolder few;
    // Written once for all cases, since only the long list changes from one to the next.
    for (int i = 0; i < 4; ++i) few.Write("beta-" + std::to_string(i) + ".txt", "beta");
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.hits << " hits, scrolled back " << c.scrollBack);
        const TempFolder many;
        for (int i = 0; i < c.hits; ++i) many.Write("alpha-" + std::to_string(i) + ".txt", "alpha");
        SetText(window->edt1, many.path());
        SetText(window->edt3, "alpha");
        Press();
        Pump(100);
        ASSERT_EQ(Lines(window->mmo1).size(), static_cast<std::size_t>(c.hits));
        // A negative number of lines scrolls up, towards the start of the list, and 0 leaves the
        // view where the search left it.
        SendMessageW(window->mmo1, EM_LINESCROLL, 0, -c.scrollBack);
        Pump(50);
        SetText(window->edt1, few.path());
        SetText(window->edt3, "beta");
        Press();
        Pump(100);
        ASSERT_EQ(Lines(window->mmo1).size(), 4u);
        // Below the fourth line nothing but the box's own colour.
        int firstRow = -1;
        // Four hits take up four rows, so starting six rows down leaves two rows to spare before
        // the part that must be blank.
        EXPECT_EQ(PixelsOtherThan(window->mmo1, 6 * RowHeight(window->mmo1), GetSysColor(COLOR_WINDOW), firstRow), 0)
            << "from row " << firstRow;
    }
}

TEST_F(Win32Search, EnterInAnEditBoxStartsNothingSpaceOnTheButtonDoes) {
    for (HWND box : {window->edt1, window->edt2, window->edt3}) {
        SetFocus(box);
        PressKey(VK_RETURN);
        // Checked after every box, so it shows which of them let Enter through. The focus must
        // stay as well, since Enter must not act like Tab.
        EXPECT_EQ(Text(window->mmo1), "");
        EXPECT_EQ(GetFocus(), box);
    }
    // The button answers Space only while it has the focus, so the focus is moved there by hand.
    SetFocus(window->btn1);
    PressKey(VK_SPACE);
    EXPECT_EQ(Lines(window->mmo1).size(), 3u);
}

TEST_F(Win32Search, TheResultsCannotBeTypedIntoButCanBeCopied) {
    Press();
    const std::string before = Text(window->mmo1);
    SetFocus(window->mmo1);
    PressKey('X');
    // The key above goes the whole way through the keyboard and the message loop. This character
    // is handed straight to the box, so the box itself must refuse it, whatever happens to keys
    // before they reach it.
    SendMessageW(window->mmo1, WM_CHAR, L'x', 0);
    EXPECT_EQ(Text(window->mmo1), before);

    // From 0 to -1 selects everything, so the copy should equal the whole text, line ends
    // included.
    SendMessageW(window->mmo1, EM_SETSEL, 0, -1);
    SendMessageW(window->mmo1, WM_COPY, 0, 0);
    ASSERT_TRUE(OpenClipboard(window->Handle));
    const HANDLE data = GetClipboardData(CF_UNICODETEXT);
    ASSERT_NE(data, nullptr);
    // The data belongs to the clipboard and may be gone once it is closed, so it is copied into a
    // string before that. It is not freed here.
    const std::u16string copied(static_cast<const char16_t*>(GlobalLock(data)));
    GlobalUnlock(data);
    CloseClipboard();
    EXPECT_EQ(U8(copied), before);
}

TEST_F(Win32Window, ALongPathWrapsButStaysOneLine) {
    // The path is 3 + 400 + 6 = 409 characters long and has no space to break at, so the box has
    // to break inside the name.
    const std::string path = "C:\\" + std::string(400, 'a') + "\\b.txt";
    SetText(window->mmo1, path);
    // This counts rows as shown, wrapped ones included. The line end that wrapping shows on the
    // screen is not part of the text, so Lines still finds a single path.
    EXPECT_GT(SendMessageW(window->mmo1, EM_GETLINECOUNT, 0, 0), 1);
    EXPECT_EQ(Lines(window->mmo1), std::vector<std::string>{path});
}

TEST_F(Win32Window, ResizingWidensThePanelAndGivesTheRestToTheResults) {
    const RECT edt3Before = PlaceInParent(window->edt3);
    RECT outer;
    GetWindowRect(window->Handle, &outer);
    // The growth is added to the outer size. The frame keeps its own, so the client area grows by
    // just as much: 680 + 220 = 900 and 442 + 158 = 600.
    SetWindowPos(window->Handle, nullptr, 0, 0, outer.right - outer.left + 220, outer.bottom - outer.top + 158,
                 SWP_NOMOVE | SWP_NOZORDER);
    Pump();
    RECT client;
    GetClientRect(window->Handle, &client);
    EXPECT_EQ(client.right, 900);
    EXPECT_EQ(client.bottom, 600);
    const RECT panel = PlaceInParent(window->dp1->Handle);
    EXPECT_EQ(panel.right - panel.left, 900);
    EXPECT_EQ(panel.bottom - panel.top, 165);
    const RECT memo = PlaceInParent(window->mmo1);
    EXPECT_EQ(memo.top, 165);
    EXPECT_EQ(memo.right - memo.left, 900);
    // The results box reaches from row 165 to the bottom, so it takes all of the added height and
    // the panel none.
    EXPECT_EQ(memo.bottom, 600);
    const RECT edt3After = PlaceInParent(window->edt3);
    // The panel gets wider, but the controls on it neither move nor stretch with it.
    EXPECT_EQ(edt3After.left, edt3Before.left);
    EXPECT_EQ(edt3After.top, edt3Before.top);
}

class Win32Drop : public Win32Window {
protected:
    void SetUp() override {
        Win32Window::SetUp();
        // Records each drop's list, then lets the window's handler run.
        window->dp1->SetOnDragFile([this](TAIFileDropPan* sender, const TStringList& files) {
            // Recorded before the handler runs, so a drop is counted even when the handler fails
            // on it, as it does for one without items.
            drops.push_back(files);
            window->dp1DragFile(sender, files);
        });
        // Values unlike those the window starts with, so that a drop that resets a box is noticed
        // as well as one that writes into it.
        SetText(window->edt2, "*.txt");
        SetText(window->edt3, "kept");
        SetText(window->mmo1, "kept too");
    }
    void ExpectOtherInputsUnchanged() {
        EXPECT_EQ(Text(window->edt2), "*.txt");
        EXPECT_EQ(Text(window->edt3), "kept");
        EXPECT_EQ(Text(window->mmo1), "kept too");
        EXPECT_EQ(SendMessageW(window->chk1, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    }

    std::vector<TStringList> drops;
};

TEST_F(Win32Drop, TheFirstOfSeveralItemsGoesIntoTheFolderBox) {
    // A folder comes first and a file second, so taking the wrong item would show in the folder
    // box.
    const TStringList items{u"C:\\first folder", u"C:\\second\\file.txt", u"D:\\third"};
    Drop(items);
    ASSERT_EQ(drops.size(), 1u);
    EXPECT_EQ(drops[0], items);
    EXPECT_EQ(Text(window->edt1), "C:\\first folder");
    ExpectOtherInputsUnchanged();

    // A second drop replaces the first: a file, and a path of 400 characters,
    // which arrives whole.
    const std::u16string longPath = u"C:\\" + std::u16string(391, u'长') + u"\\f.txt";
    // 3 + 391 + 6 = 400 characters, well past MAX_PATH. A handler that reads names into a buffer
    // of that size would cut it short. The name is not ASCII, so counting bytes for characters
    // would show too.
    ASSERT_GT(longPath.size(), 399u);
    Drop({u"C:\\a file.txt"});
    Drop({longPath});
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_EQ(drops[1], TStringList{u"C:\\a file.txt"});
    EXPECT_EQ(drops[2], TStringList{longPath});
    EXPECT_EQ(TextOf(window->edt1), longPath);
    ExpectOtherInputsUnchanged();
}

TEST_F(Win32Drop, TheShellGivesDropsOnTheControlsToThePanelAndRefusesTheResults) {
    // None of these controls takes drops, so the search moves outwards from each to the panel,
    // their parent. One that registered for drops itself would be found first and keep the drop
    // from it.
    for (HWND control : {window->edt1, window->edt2, window->edt3, window->chk1, window->chk2, window->btn1,
                         window->lbl1->Handle, window->lbl4->Handle})
        EXPECT_EQ(DropTargetAt(CentreOf(control)), window->dp1->Handle);
    // The parent of the results box is the window itself, not the panel, and neither takes drops.
    EXPECT_EQ(DropTargetAt(CentreOf(window->mmo1)), nullptr);

    // A drop on the extension box therefore fills the folder box.
    const HWND target = DropTargetAt(CentreOf(window->edt2));
    SendMessageW(target, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({u"C:\\dropped"})), 0);
    EXPECT_EQ(Text(window->edt1), "C:\\dropped");
    ExpectOtherInputsUnchanged();
}

// The error box of this thread: found, read and closed from a timer, which
// the box's own message loop runs.
struct SeenBox {
    int shown = 0;
    std::u16string title, text;
    int buttons = 0;
    bool icon = false;
};
// A timer's callback gets no pointer of the caller's, so the record is reached through this. It
// must be set before the timer starts and stay set until the timer is killed, as the callbacks use
// it without checking.
SeenBox* seenBox = nullptr;

// Returns TRUE for every control, so the whole box is read and not only up to the first match.
BOOL CALLBACK ReadBoxControl(HWND control, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(control, className, 64);
    if (_wcsicmp(className, L"Button") == 0) {
        ++seenBox->buttons;
    } else if (_wcsicmp(className, L"Static") == 0) {
        // The icon of a message box is a static control like its text, and only the style tells
        // them apart. Statics without text are passed over, so they cannot wipe out the text read.
        if ((GetWindowLongW(control, GWL_STYLE) & SS_TYPEMASK) == SS_ICON) seenBox->icon = true;
        else if (GetWindowTextLengthW(control) > 0) seenBox->text = TextOf(control);
    }
    return TRUE;
}

// #32770 is the window class of the system's dialogs, message boxes included. Any other window, or
// a dialog not yet shown, is passed over with TRUE; after the first box found, FALSE ends the
// search.
BOOL CALLBACK CloseIfBox(HWND box, LPARAM) {
    wchar_t className[64] = {};
    GetClassNameW(box, className, 64);
    if (wcscmp(className, L"#32770") != 0 || !IsWindowVisible(box)) return TRUE;
    ++seenBox->shown;
    seenBox->title = TextOf(box);
    EnumChildWindows(box, &ReadBoxControl, 0);
    // Posted, so that the box closes from its own message loop after this callback has returned,
    // as if its OK button had been pressed.
    PostMessageW(box, WM_COMMAND, IDOK, 0);
    return FALSE;
}

// Only the windows of this thread are gone through, so a dialog of another program is never closed
// by mistake. When no box is open, nothing happens and the next tick looks again.
void CALLBACK CloseErrorBox(HWND, UINT, UINT_PTR, DWORD) {
    EnumThreadWindows(GetCurrentThreadId(), &CloseIfBox, 0);
}

TEST_F(Win32Drop, ADropWithNoItemsShowsTheErrorBoxAndKeepsTheFolder) {
    SetText(window->edt1, "C:\\kept folder");
    SeenBox seen;
    seenBox = &seen;
    // Without a window the system picks the timer's number itself and returns it; the 0 passed in
    // is ignored. KillTimer needs the number returned.
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, &CloseErrorBox);
    // A drop handle that holds no items: the shell counts none in it.
    EXPECT_EQ(SendMessageW(window->dp1->Handle, WM_DROPFILES, 0, 0), 0);
    // The message above returns only after the box is closed, so it has been read by now. The
    // timer goes first and the pointer after it, so no tick can find the pointer null.
    KillTimer(nullptr, timer);
    seenBox = nullptr;
    ASSERT_EQ(drops.size(), 1u);
    // The handler was given an empty list, so the panel passes such a drop on instead of dropping
    // it silently.
    EXPECT_TRUE(drops[0].empty());
    EXPECT_EQ(seen.shown, 1);
    EXPECT_EQ(U8(seen.text), "List index out of bounds (0)");
    EXPECT_EQ(seen.title, ApplicationTitle());
    EXPECT_EQ(U8(ApplicationTitle()), "win32_window_tests");
    EXPECT_EQ(seen.buttons, 1);
    EXPECT_TRUE(seen.icon);
    EXPECT_EQ(Text(window->edt1), "C:\\kept folder");
    ExpectOtherInputsUnchanged();
    // The window goes on.
    Drop({u"C:\\next"});
    // The failed drop must not leave the panel in a state that blocks the next.
    EXPECT_EQ(Text(window->edt1), "C:\\next");
}

// What the results box's menu showed, read from the system's menu window
// while it was open; then `keys` were pressed in it (none: it was closed).
struct SeenMenu {
    int shown = 0;
    std::vector<std::string> words;  // a separator is empty
    std::vector<bool> enabled;       // of the items, separators left out
    std::vector<WORD> keys;
};
// Shared with the timer's callback like seenBox, and under the same rule: set before the timer
// starts.
SeenMenu* seenMenu = nullptr;

// #32768 is the window class of the system's popup menus, and MN_GETHMENU asks such a window for
// the menu it shows. Until both can be had it returns TRUE and counts nothing, so a later tick
// tries again.
BOOL CALLBACK ReadIfMenu(HWND window, LPARAM) {
    if (ClassOf(window) != "#32768" || !IsWindowVisible(window)) return TRUE;
    const auto menu = reinterpret_cast<HMENU>(SendMessageW(window, MN_GETHMENU, 0, 0));
    if (menu == nullptr) return TRUE;
    ++seenMenu->shown;
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        const UINT state = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION);
        wchar_t words[128] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), words, 128, MF_BYPOSITION);
        seenMenu->words.push_back(U8(std::u16string(FromWide(words))));
        // A separator has an entry among the words but none here. Five words with one separator go
        // with four flags.
        if ((state & MF_SEPARATOR) == 0) seenMenu->enabled.push_back((state & (MF_GRAYED | MF_DISABLED)) == 0);
    }
    // An open menu runs a loop of its own and waits for the user. Without EndMenu or a key that
    // picks an item, the call that opened it would not come back.
    if (seenMenu->keys.empty()) {
        EndMenu();
    } else {
        std::vector<INPUT> inputs;
        // The keys are real input, pressed and let go one after the other, as the menu's loop
        // takes them. A letter picks the item that has it underlined.
        for (const WORD key : seenMenu->keys) {
            for (const DWORD flags : {DWORD{0}, DWORD{KEYEVENTF_KEYUP}}) {
                INPUT input{};
                input.type = INPUT_KEYBOARD;
                input.ki.wVk = key;
                input.ki.dwFlags = flags;
                inputs.push_back(input);
            }
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    }
    return FALSE;
}

// The menu may take a few ticks to appear. Once it has been read the timer stops itself, so the
// keys are sent only once.
void CALLBACK ReadOpenMenu(HWND, UINT, UINT_PTR timer, DWORD) {
    if (seenMenu->shown > 0) return;
    EnumThreadWindows(GetCurrentThreadId(), &ReadIfMenu, 0);
    if (seenMenu->shown > 0) KillTimer(nullptr, timer);
}

// A hit of the tests' own file type is opened by a stand-in program, which
// notes the path it was given.
constexpr wchar_t kOpenedType[] = L".tsopened";
// The extension points to this class, and the class holds the command. That is how the registry
// ties a file type to the program that opens it.
constexpr wchar_t kOpenedClass[] = L"textsearch.test-opened";

class Win32HitMenu : public Win32Window {
protected:
    void SetUp() override {
        Win32Window::SetUp();
        std::u16string command(u"\"");
        // Gives a command of three quoted parts: the recorder, the file it writes to, and %1, for
        // which the shell puts the path of the file opened. The quotes keep a path with spaces in
        // one piece.
        command += BuildPath(TEXTSEARCH_OPEN_RECORDER_PATH) + u"\" \"" + U16(record) + u"\" \"%1\"";
        ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, kOpenedType, REG_SZ, kOpenedClass, 0), ERROR_SUCCESS);
        const std::wstring verb = std::wstring(kOpenedClass) + L"\\shell\\open\\command";
        ASSERT_EQ(RegSetValueW(HKEY_CLASSES_ROOT, verb.c_str(), REG_SZ, Wide(command), 0), ERROR_SUCCESS);
        SetText(window->edt3, "needle");
    }
    void TearDown() override {
        // These keys are in the real registry and outlast the process, so both are removed with
        // all that is below them. TearDown also runs when an assertion in SetUp has failed.
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kOpenedType);
        RegDeleteTreeW(HKEY_CLASSES_ROOT, kOpenedClass);
        Win32Window::TearDown();
    }

    void SearchIn(const TempFolder& folder) {
        SetText(window->edt1, folder.path());
        SendMessageW(window->btn1, BM_CLICK, 0, 0);
        Pump();
    }

    // The menu shown by `open`, read while it is open; then `keys` are
    // pressed in it.
    SeenMenu WithMenu(const std::function<void()>& open, std::vector<WORD> keys = {}) {
        SeenMenu seen;
        // Filled in before the timer starts, because the first tick that finds a menu reads the
        // keys.
        seen.keys = std::move(keys);
        seenMenu = &seen;
        SetTimer(nullptr, 0, 50, &ReadOpenMenu);
        // The menu's own loop runs the timer, so the menu can be read although the call that
        // opened it has not returned.
        open();
        // Gives the command picked in the menu time to arrive and run before the result is looked
        // at.
        Pump(100);
        seenMenu = nullptr;
        return seen;
    }

    // A click of the right button at `point` of the results box, as the
    // user makes it.
    void RightClick(POINT point) {
        ClientToScreen(window->mmo1, &point);
        // Absolute mouse input divides the main screen into 65536 steps each way. On a screen 1920
        // pixels wide, pixel 100 becomes 100 * 65535 / 1919 = 3415.
        const auto x = static_cast<LONG>(point.x * 65535 / (GetSystemMetrics(SM_CXSCREEN) - 1));
        const auto y = static_cast<LONG>(point.y * 65535 / (GetSystemMetrics(SM_CYSCREEN) - 1));
        std::vector<INPUT> inputs;
        // The pointer has to be moved before the button goes down, as a click lands where the
        // pointer is.
        for (const DWORD flags : {DWORD{MOUSEEVENTF_MOVE}, DWORD{MOUSEEVENTF_RIGHTDOWN}, DWORD{MOUSEEVENTF_RIGHTUP}}) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dx = x;
            input.mi.dy = y;
            input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
            inputs.push_back(input);
        }
        ASSERT_EQ(SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT)), inputs.size());
        Pump(150);
    }

    // A point on the first row of line `line` of the results box.
    POINT OnLine(std::size_t line) {
        std::size_t offset = 0;
        const std::vector<std::string> lines = Lines(window->mmo1);
        for (std::size_t i = 0; i < line; ++i) offset += U16(lines[i]).size() + 2;
        const LRESULT place = SendMessageW(window->mmo1, EM_POSFROMCHAR, offset, 0);
        // Both halves are signed, as a line scrolled out of view has negative coordinates; the
        // casts keep the sign. Four pixels more bring the point from the character's corner to its
        // inside.
        return {static_cast<short>(LOWORD(place)) + 4, static_cast<short>(HIWORD(place)) + 4};
    }

    // What the stand-in program was asked to open, once it has run.
    std::string Opened() {
        const std::string path = record;
        // The program started by the shell is a process of its own, so its file turns up some time
        // later. The wait ends after 600 times 50 ms, about 30 seconds, and messages are handled
        // meanwhile.
        for (int tries = 0; tries < 600 && !std::filesystem::exists(testing::FsPath(path)); ++tries) Pump(50);
        return TempFolder::Read(path);
    }

    TempFolder tree;
    // Stays below `tree`, as members are made in the order they are declared and this one needs
    // the folder's path.
    std::string record = tree / "opened.txt";
};

TEST_F(Win32HitMenu, TheMenuHoldsTheHitsItemsAndTheEditCommands) {
    tree.Write("a.txt", "needle");
    tree.Write("b.txt", "needle");
    const std::vector<std::string> words{"打开(&O)", "打开文件所在的位置(&I)", "", "复制(&C)", "全选(&A)"};
    SearchIn(tree);
    ASSERT_EQ(Lines(window->mmo1).size(), 2u);
    const struct {
        const char* what;
        std::function<void()> open;
        // In the order of the menu: open, open the place, copy, select all. The first two need a
        // hit under the click or caret, copying needs a selection, and selecting all needs text
        // that is not all selected yet.
        std::vector<bool> enabled;
    } cases[] = {
        {"a right click on the first hit", [&] { RightClick(OnLine(0)); }, {true, true, false, true}},
        {"a right click below the last hit", [&] { RightClick({20, OnLine(1).y + 5 * RowHeight(window->mmo1)}); },
         {false, false, false, true}},
        {"Shift+F10 on the last line, the text selected",
         [&] {
             SetFocus(window->mmo1);
             // Selecting everything puts the caret at the end of the text, so the menu belongs to
             // the last hit.
             SendMessageW(window->mmo1, EM_SETSEL, 0, -1);
             PressKey(VK_F10, true);
         },
         {true, true, true, false}},
        {"the Menu key on the first line",
         [&] {
             SetFocus(window->mmo1);
             // An empty selection at the start puts the caret on the first line and leaves nothing
             // to copy.
             SendMessageW(window->mmo1, EM_SETSEL, 0, 0);
             PressKey(VK_APPS);
         },
         {true, true, false, true}},
        {"the Menu key in an empty box",
         [&] {
             SetText(window->mmo1, "");
             SetFocus(window->mmo1);
             PressKey(VK_APPS);
         },
         {false, false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SeenMenu seen = WithMenu(c.open);
        // If no menu was seen, the lists are empty and comparing them would say nothing.
        ASSERT_EQ(seen.shown, 1);
        EXPECT_EQ(seen.words, words);
        EXPECT_EQ(seen.enabled, c.enabled);
    }
}

// Copy and Select All in the very words of the system's own edit box menu
// in Chinese.
TEST(Win32ResultsMenu, SaysCopyAndSelectAllAsTheSystemsEditMenuDoesInChinese) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    const HRSRC found = FindResourceExW(user32, MAKEINTRESOURCEW(4) /* RT_MENU */, L"EDITMENU",
                                        MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED));
    ASSERT_NE(found, nullptr) << "no Chinese edit menu in the system";
    // The resource is only a template, and a menu is built from it here. That menu is the test's
    // to destroy, unlike the library, which was loaded already and is not released.
    const HMENU systems = LoadMenuIndirectW(LockResource(LoadResource(user32, found)));
    ASSERT_NE(systems, nullptr);
    // The commands may stand in a popup below the top level or directly on it, and both forms are
    // taken.
    const HMENU items = GetSubMenu(systems, 0) != nullptr ? GetSubMenu(systems, 0) : systems;
    const auto words = [&](UINT command) {
        wchar_t text[128] = {};
        GetMenuStringW(items, command, text, 128, MF_BYCOMMAND);
        return std::wstring(text);
    };
    // The system's menu numbers its items by the messages they stand for, so copying is found
    // under WM_COPY and selecting all under EM_SETSEL.
    EXPECT_EQ(words(WM_COPY), kCopyWords);
    EXPECT_EQ(words(EM_SETSEL), kSelectAllWords);
    DestroyMenu(systems);
}

// What this program last handed the shell to open, while a
// ShellRequestsNoted lives; the request is noted and not passed on.
struct ShellRequest {
    int requests = 0;
    std::wstring verb, file;
    ULONG mask = 0;
};
// The function put in the shell's place takes no extra argument, so it writes to this global.
ShellRequest noted;

BOOL WINAPI NoteShellRequest(SHELLEXECUTEINFOW* request) {
    ++noted.requests;
    noted.verb = request->lpVerb != nullptr ? request->lpVerb : L"";
    noted.file = request->lpFile != nullptr ? request->lpFile : L"";
    noted.mask = request->fMask;
    // Tells the caller that the file was opened, so the program goes on as after a success and
    // shows no error.
    return TRUE;
}

class ShellRequestsNoted {
public:
    ShellRequestsNoted() : slot_(testing::ImportSlot("shell32.dll", "ShellExecuteExW")) {
        noted = {};
        if (slot_ != nullptr) real_ = testing::SwapImport(slot_, reinterpret_cast<void*>(&NoteShellRequest));
    }
    ~ShellRequestsNoted() {
        // Puts the real function back, so that what comes after this scope opens files for real
        // again.
        if (slot_ != nullptr) testing::SwapImport(slot_, real_);
    }
    // A copy would put the function back a second time, and too early for the one still in use.
    ShellRequestsNoted(const ShellRequestsNoted&) = delete;
    ShellRequestsNoted& operator=(const ShellRequestsNoted&) = delete;
    bool Placed() const { return slot_ != nullptr; }

private:
    void** slot_;
    void* real_ = nullptr;
};

// "Open" starts the program registered for the hit's type with the hit's
// full path. A path of MAX_PATH characters or more is handed to the shell
// in its long form; Wine's own shell cannot start a program for one (its
// buffers stop at MAX_PATH: "Path not found"), so that request is seen
// where the program hands it over.
TEST_F(Win32HitMenu, OpenStartsTheFilesProgramWithItsPathLongPathsInTheirLongForm) {
    const std::string shortHit = tree.Write("short.tsopened", "needle");
    // The part below the folder alone is 3 * 100 + 2 + 14 = 316 characters, so the path passes
    // MAX_PATH wherever the folder lies.
    const std::string longHit =
        tree.Write(std::string(100, 'd') + "/" + std::string(100, 'e') + "/" + std::string(100, 'f') + "/long.tsopened",
                   "needle");
    SearchIn(tree);
    const std::vector<std::string> hits = Lines(window->mmo1);
    ASSERT_EQ(hits.size(), 2u);
    for (std::size_t line = 0; line < hits.size(); ++line) {
        SCOPED_TRACE(hits[line]);
        const bool isLong = hits[line] == longHit;
        // Which hit comes first is up to the walk, so each line is told apart by its path.
        ASSERT_TRUE(isLong || hits[line] == shortHit);
        const std::wstring full = ShellPathOf(U16(hits[line]));
        EXPECT_EQ(full.starts_with(L"\\\\?\\"), isLong);
        EXPECT_EQ(full.size() >= MAX_PATH, isLong);
        // Clears away any earlier record, as Opened waits only until the file exists and would
        // take an old one for the answer.
        std::filesystem::remove(testing::FsPath(record));
        // The swap lasts for one round of the loop and is made only for the long path. The short
        // one goes through the real shell and starts the real program.
        std::optional<ShellRequestsNoted> requests;
        if (isLong) {
            ASSERT_TRUE(requests.emplace().Placed());
        }
        // A failure's error box is closed, and told.
        SeenBox box;
        seenBox = &box;
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, &CloseErrorBox);
        const SeenMenu seen = WithMenu([&] { RightClick(OnLine(line)); }, {'O'});
        KillTimer(nullptr, timer);
        seenBox = nullptr;
        ASSERT_EQ(seen.shown, 1);
        // An error box means the opening failed, and its text is shown as the reason.
        ASSERT_EQ(box.shown, 0) << U8(box.text);
        if (isLong) {
            EXPECT_EQ(noted.requests, 1);
            EXPECT_EQ(noted.verb, L"open");
            EXPECT_EQ(noted.file, full);
            // With this flag the shell shows no message of its own, so a failure is left for the
            // program to report.
            EXPECT_NE(noted.mask & SEE_MASK_FLAG_NO_UI, 0u);
        } else {
            EXPECT_EQ(Opened(), U8(std::u16string(FromWide(full))));
        }
    }
}

TEST_F(Win32HitMenu, AHitThatIsGoneOrThatNothingOpensShowsTheSystemsMessage) {
    const std::string gone = tree.Write("gone.tsopened", "needle");
    const std::string unknown = tree.Write("nothing.tsnobody", "needle");
    SearchIn(tree);
    // Removed after the search, so its line is still in the box while the file is gone.
    std::filesystem::remove(testing::FsPath(gone));
    const std::vector<std::string> hits = Lines(window->mmo1);
    ASSERT_EQ(hits.size(), 2u);
    for (std::size_t line = 0; line < hits.size(); ++line) {
        SCOPED_TRACE(hits[line]);
        for (const WORD item : {WORD{'O'}, WORD{'I'}}) {
            if (hits[line] == unknown && item == 'I') continue;  // its folder opens
            SeenBox box;
            seenBox = &box;
            const UINT_PTR timer = SetTimer(nullptr, 0, 50, &CloseErrorBox);
            // What the menu showed does not matter here. The error box comes up within this call,
            // and its timer closes it so that the call can return.
            WithMenu([&] { RightClick(OnLine(line)); }, {item});
            KillTimer(nullptr, timer);
            seenBox = nullptr;
            ASSERT_EQ(box.shown, 1);
            const std::string prefix = "Cannot open file \"" + U8(std::u16string(FromWide(ShellPathOf(U16(hits[line]))))) + "\". ";
            EXPECT_EQ(U8(box.text).substr(0, prefix.size()), prefix);
            if (hits[line] == gone) {
                // Only the missing file has a known error behind it, so only its message is
                // compared whole. For the type nothing opens, the start is enough.
                EXPECT_EQ(U8(box.text), prefix + U8(SystemErrorText(ERROR_FILE_NOT_FOUND)) + ".");
            }
            EXPECT_TRUE(box.icon);
        }
    }
    // The recorder was never started: neither the missing file nor the other type reached it.
    EXPECT_FALSE(std::filesystem::exists(testing::FsPath(record)));
    // The window goes on.
    SearchIn(tree);
    // The new search no longer finds the removed file, so one hit is left.
    EXPECT_EQ(Lines(window->mmo1), std::vector<std::string>{unknown});
}

TEST(Win32DropPanel, NeedsAParentWindow) {
    // Caught by hand, because the text of the exception is checked as well as its type.
    try {
        TAIFileDropPan orphan(nullptr);
        FAIL() << "made without a parent";
    } catch (const Exception& e) {
        EXPECT_EQ(U8(e.Message()), "Control '' has no parent window");
    }
}

TEST(Win32ShellOpen, TellsWhetherTheShellTookTheRequest) {
    wchar_t system[MAX_PATH];
    GetSystemDirectoryW(system, MAX_PATH);
    const std::u16string cmd = std::u16string(reinterpret_cast<const char16_t*>(system)) + u"\\cmd.exe";
    // A command that ends at once, run hidden, so the test leaves no window behind.
    EXPECT_TRUE(ShellOpen(cmd, u"/c exit 0", SW_HIDE));
    TempFolder folder;
    // A file that does not exist must give false, without an exception.
    EXPECT_FALSE(ShellOpen(U16(folder / "no such file.txt"), u"", SW_SHOWNORMAL));
}

TEST(Win32FormScaling, FollowsTheFontOnAScreenOfAnotherDensity) {
    int measured = 0;
    const auto measure = [&](int height) {
        ++measured;
        // Asked for a font of height -24 it answers 24 * 5 / 4 = 30. That is not the height asked
        // for, so a scaling that goes by the density alone gives other numbers.
        return -height * 5 / 4;  // a face that measures more than its height
    };
    // At 96 dots per inch nothing is measured or scaled.
    const FormScaling design = ScalingForScreen(96, -16, measure);
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(design.fontHeight, -16);
    EXPECT_EQ(design.Scale(680), 680);
    // At 144 the font is -24 and measures 30: everything by 30/16.
    const FormScaling wide = ScalingForScreen(144, -16, measure);
    // The font is asked for by density, 16 * 144 / 96 = 24, and measured just once. The layout
    // then follows the measured height and not the density.
    EXPECT_EQ(measured, 1);
    EXPECT_EQ(wide.fontHeight, -24);
    EXPECT_EQ(wide.textHeight, 30);
    // 680 * 30 / 16 = 1275, where the density alone would give 1020. The next two lines show
    // rounding to the nearest pixel, down for 309.375 and up for 5.625.
    EXPECT_EQ(wide.Scale(680), 1275);
    EXPECT_EQ(wide.Scale(165), 309);  // 309.375
    EXPECT_EQ(wide.Scale(3), 6);      // 5.625
    // A font that measures 16 at another density scales nothing.
    EXPECT_EQ(ScalingForScreen(120, -16, [](int) { return 16; }).Scale(442), 442);
}

TEST(Win32FormScaling, TheWindowOnA144DpiScreen) {
    InitializeApplication();
    // Made for 144 dots per inch by its argument, whatever the real screen has, and never shown.
    TForm_main w(144);
    const FormScaling& s = w.Scaling();
    EXPECT_EQ(s.fontHeight, -24);
    EXPECT_EQ(FontOf(w.edt1).lfHeight, -24);
    EXPECT_EQ(FontOf(w.lbl4->Handle).lfHeight, -24);
    RECT client;
    GetClientRect(w.Handle, &client);
    // The factor depends on how the installed font measures, so the expected sizes are worked out
    // with the window's own scaling and not written as numbers.
    EXPECT_EQ(client.right, s.Scale(680));
    EXPECT_EQ(client.bottom, s.Scale(442));
    const RECT edt1 = PlaceInParent(w.edt1);
    EXPECT_EQ(edt1.left, s.Scale(96));
    EXPECT_EQ(edt1.right - edt1.left, s.Scale(365));
    EXPECT_EQ(PlaceInParent(w.mmo1).top, s.Scale(165));
}

TEST(Win32Program, CarriesItsVersionRecordAndIcon) {
    const std::u16string path = BuildPath(TEXTSEARCH_PROGRAM_PATH);
    const auto* file = reinterpret_cast<const wchar_t*>(path.c_str());
    DWORD ignored = 0;
    // The first call tells only how large the record is, so that a buffer of that size can be made
    // for the second.
    const DWORD size = GetFileVersionInfoSizeW(file, &ignored);
    ASSERT_GT(size, 0u) << U8(path);
    std::vector<char> record(size);
    ASSERT_TRUE(GetFileVersionInfoW(file, 0, size, record.data()));

    // This and the other pointers VerQueryValueW gives point into `record`, so the buffer has to
    // live as long as they are used.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\", reinterpret_cast<void**>(&fixed), &length));
    // The high half is the major number and the low half the minor one, so this is version 1.0.
    // The two numbers after it are both 0, checked in the next line.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(0, 1));
    EXPECT_EQ(fixed->dwFileVersionLS, 0u);
    EXPECT_EQ(fixed->dwProductVersionMS, MAKELONG(0, 1));

    struct Translation {
        WORD language, codePage;
    }* translation = nullptr;
    ASSERT_TRUE(VerQueryValueW(record.data(), L"\\VarFileInfo\\Translation", reinterpret_cast<void**>(&translation),
                               &length));
    EXPECT_EQ(translation->language, 0x0804);  // Simplified Chinese
    const auto field = [&](const wchar_t* name) {
        // The texts are kept by language and code page, in hexadecimal: 0804 is the Chinese
        // checked above, 04B0 is 1200, which stands for Unicode.
        const std::wstring query = std::wstring(L"\\StringFileInfo\\080404B0\\") + name;
        wchar_t* value = nullptr;
        UINT characters = 0;
        if (!VerQueryValueW(record.data(), query.c_str(), reinterpret_cast<void**>(&value), &characters))
            return std::string("<none>");
        return U8(std::u16string(reinterpret_cast<const char16_t*>(value)));
    };
    EXPECT_EQ(field(L"CompanyName"), "岚舟软件工作室");
    EXPECT_EQ(field(L"FileVersion"), "1.0.0.0");
    EXPECT_EQ(field(L"ProductVersion"), "1.0.0.0");
    EXPECT_NE(field(L"Comments").find("联系电话"), std::string::npos);
    EXPECT_EQ(field(L"ProductName"), "");

    // Loaded as data, the program's resources can be looked up without any of its code being run.
    const HMODULE program = LoadLibraryExW(file, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(program, nullptr);
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(1), RT_GROUP_ICON), nullptr);
    EXPECT_NE(FindResourceW(program, MAKEINTRESOURCEW(1), RT_MANIFEST), nullptr);
    FreeLibrary(program);
}

}  // namespace
}  // namespace textsearch::ui
