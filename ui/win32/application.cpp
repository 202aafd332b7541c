#include "application.h"

#include <commctrl.h>
#include <objbase.h>

#include <string_view>

#include "wide.h"

namespace textsearch::ui {

void InitializeApplication() {
    INITCOMMONCONTROLSEX controls{sizeof(controls), ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    // The thread's apartment stays for the life of the process; a failure
    // leaves the shell's and assistive technology's requests to fail alone.
    CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE);
}

namespace {

// Tab, Shift+Tab and the arrow keys move between the controls of the
// top-level window the message is for, as in a dialog.
void DispatchOne(MSG& message) {
    const HWND topLevel = message.hwnd != nullptr ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
    if (topLevel != nullptr && IsDialogMessageW(topLevel, &message)) return;
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

}  // namespace

void RunMessageLoop(HWND mainWindow) {
    MSG message;
    while (IsWindow(mainWindow) && GetMessageW(&message, nullptr, 0, 0) > 0) DispatchOne(message);
}

void ProcessPendingMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        if (message.message == WM_QUIT) {
            PostQuitMessage(static_cast<int>(message.wParam));
            return;
        }
        DispatchOne(message);
    }
}

std::u16string ApplicationTitle() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    std::wstring_view name(path);
    if (const auto slash = name.find_last_of(L"\\/:"); slash != std::wstring_view::npos) name.remove_prefix(slash + 1);
    if (const auto dot = name.find_last_of(L'.'); dot != std::wstring_view::npos) name = name.substr(0, dot);
    return std::u16string(FromWide(name));
}

void ShowErrorBox(const std::u16string& message) {
    const std::u16string text = ErrorBoxText(message);
    const std::u16string title = ApplicationTitle();
    MessageBoxW(GetActiveWindow(), Wide(text), Wide(title), MB_OK | MB_ICONERROR);
}

}  // namespace textsearch::ui
