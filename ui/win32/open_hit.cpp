#include "open_hit.h"

#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <string_view>

#include "textsearch/errors.h"
#include "textsearch/long_path.h"
#include "textsearch/runtime.h"
#include "textsearch/system_error_text.h"
#include "wide.h"

namespace textsearch::ui {

namespace {

constexpr std::wstring_view kLongDrive = L"\\\\?\\";
constexpr std::wstring_view kLongNetwork = L"\\\\?\\UNC\\";

// The full path without the long form's mark: "\\?\C:\x" is "C:\x",
// "\\?\UNC\server\x" is "\\server\x".
std::wstring PlainFullPath(std::wstring_view longForm) {
    if (longForm.starts_with(kLongNetwork)) return L"\\\\" + std::wstring(longForm.substr(kLongNetwork.size()));
    if (longForm.starts_with(kLongDrive)) return std::wstring(longForm.substr(kLongDrive.size()));
    return std::wstring(longForm);
}

EFOpenError CannotOpen(const std::u16string& hit, std::u16string_view reason) {
    const LongPath full(hit);
    return EFOpenError(FromWide(PlainFullPath(full.view())), reason);
}

// The system's own reason when the file is gone, before the shell is asked:
// its answer for a missing file is less plain.
void RequireExists(const std::u16string& hit) {
    const LongPath full(hit);
    if (GetFileAttributesW(full.c_str()) == INVALID_FILE_ATTRIBUTES)
        throw CannotOpen(hit, SystemErrorText(static_cast<int>(GetLastError())));
}

}  // namespace

std::wstring ShellPathOf(const std::u16string& hit) {
    const LongPath full(hit);
    std::wstring plain = PlainFullPath(full.view());
    if (plain.size() < MAX_PATH) return plain;
    return std::wstring(full.view());
}

void OpenHit(const std::u16string& hit) {
    RequireExists(hit);
    const std::wstring path = ShellPathOf(hit);
    // The program starts in the file's folder, as from Explorer; a folder
    // too long to be a current folder is left to the system to choose.
    const bool folderFits = !path.starts_with(kLongDrive);
    const std::u16string folder(folderFits ? ExtractFilePath(FromWide(path)) : std::u16string_view());
    SHELLEXECUTEINFOW request{};
    request.cbSize = sizeof(request);
    // The reason comes back to be shown in the window's own error box,
    // rather than in a box of the shell's and a bare failure.
    request.fMask = SEE_MASK_FLAG_NO_UI;
    request.hwnd = GetActiveWindow();
    request.lpVerb = L"open";
    request.lpFile = path.c_str();
    request.lpDirectory = folderFits ? Wide(folder) : nullptr;
    request.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&request)) throw CannotOpen(hit, SystemErrorText(static_cast<int>(GetLastError())));
}

void ShowHitInFolder(const std::u16string& hit) {
    RequireExists(hit);
    const std::wstring path = ShellPathOf(hit);
    PIDLIST_ABSOLUTE item = nullptr;
    HRESULT result = SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr);
    if (SUCCEEDED(result)) {
        result = SHOpenFolderAndSelectItems(item, 0, nullptr, 0);
        CoTaskMemFree(item);
    }
    if (FAILED(result)) throw CannotOpen(hit, SystemErrorText(static_cast<int>(result)));
}

}  // namespace textsearch::ui
