#include "folder_link.h"

#include <windows.h>

#include <string>

#include "test_support.h"

namespace textsearch::testing {

namespace {

std::wstring Wide(const std::string& utf8) {
    const std::u16string text = U16(utf8);
    return std::wstring(text.begin(), text.end());
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Wine's own export, absent on Windows: the Unix name of a Windows path, on
// the process heap.
std::wstring UnixName(const std::wstring& path) {
    using UnixFileNameCall = char*(CDECL*)(LPCWSTR);
    const auto unixName = reinterpret_cast<UnixFileNameCall>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    if (unixName == nullptr) return {};
    char* name = unixName(path.c_str());
    if (name == nullptr) return {};
    std::wstring wide = Wide(name);
    HeapFree(GetProcessHeap(), 0, name);
    return wide;
}

// Runs a Unix command line, which Wine starts like any program, and waits
// until `done` holds; false when it cannot be started or `done` never holds.
// Wine hands back no handle that waits for a Unix program.
template <typename Done>
bool RunUnix(std::wstring command, Done done) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
        return false;
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    for (int waited = 0; !done(); waited += 10) {
        if (waited > 30000) return false;
        Sleep(10);
    }
    return true;
}

}  // namespace

FolderLink::FolderLink(const std::string& link, const std::string& target) : link_(Wide(link)) {
    const std::wstring to = Wide(target);
    if (CreateSymbolicLinkW(link_.c_str(), to.c_str(),
                            SYMBOLIC_LINK_FLAG_DIRECTORY | SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) &&
        IsFolder(link_)) {
        made_ = true;
        return;
    }
    const std::wstring unixLink = UnixName(link_);
    const std::wstring unixTarget = UnixName(to);
    made_ = !unixLink.empty() && !unixTarget.empty() &&
            RunUnix(L"/bin/ln -s \"" + unixTarget + L"\" \"" + unixLink + L"\"", [&] { return IsFolder(link_); });
}

FolderLink::~FolderLink() {
    if (!Exists(link_)) return;
    // A Windows link to a folder goes as a folder does; the Unix one by rm.
    if (RemoveDirectoryW(link_.c_str()) && !Exists(link_)) return;
    const std::wstring unixLink = UnixName(link_);
    if (!unixLink.empty()) RunUnix(L"/bin/rm -f \"" + unixLink + L"\"", [&] { return !Exists(link_); });
}

}  // namespace textsearch::testing
