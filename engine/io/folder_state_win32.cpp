/*
 * Reads a folder's identity and times through one handle that is opened for attributes only and
 * closed before returning. Both public ways to a state lead to the same helper; `beforeListing`
 * adds the clock reading that decides `settled` and the file system checks that decide
 * `timesKept`. A folder that cannot be opened gives an empty state, which StillCurrent never
 * accepts.
 */
#include "io/folder_state_win32.h"

#include <windows.h>

#include <cstring>
#include <cwchar>
#include <string>

namespace textsearch {

namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;  // of 100 ns

std::int64_t Ticks(const FILETIME& time) {
    // The same 100 ns count that FILE_BASIC_INFO holds in its QuadPart fields, so the clock and
    // the folder's times compare directly.
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(time.dwHighDateTime) << 32 | time.dwLowDateTime);
}

// The volume and the file id (128 bits where the system gives them, as on
// ReFS; else the 64-bit file index).
FolderIdentity IdentityOf(HANDLE handle) {
    FILE_ID_INFO id;
    if (GetFileInformationByHandleEx(handle, FileIdInfo, &id, sizeof id)) {
        std::uint64_t halves[2];
        static_assert(sizeof halves == sizeof id.FileId.Identifier);
        std::memcpy(halves, id.FileId.Identifier, sizeof halves);
        return FolderIdentity{true, id.VolumeSerialNumber, halves[0], halves[1]};
    }
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info))
        return FolderIdentity{true, info.dwVolumeSerialNumber,
                              static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    return {};
}

bool KeepsFolderTimes(HANDLE handle) {
    wchar_t fileSystem[MAX_PATH + 1];
    // Only the file system's name is asked for; the null and zero arguments skip the rest. A
    // failed query counts as times that cannot tell.
    if (!GetVolumeInformationByHandleW(handle, nullptr, 0, nullptr, nullptr, nullptr, fileSystem,
                                       MAX_PATH + 1))
        return false;
    return std::wcscmp(fileSystem, L"NTFS") == 0 || std::wcscmp(fileSystem, L"ReFS") == 0;
}

// A folder on a share: its times are the server's, as its client keeps
// them. `folder` is in its long form: "\\?\UNC\server\share\..." or a drive's.
bool OnAShare(std::wstring_view folder) {
    constexpr std::wstring_view kUnc = L"\\\\?\\UNC\\";
    // This has to come before the shorter prefix is stripped, since a UNC path begins with that
    // one too.
    if (folder.starts_with(kUnc)) return true;
    constexpr std::wstring_view kLong = L"\\\\?\\";
    if (folder.starts_with(kLong)) folder.remove_prefix(kLong.size());
    // For "\\?\Z:\src\" the text left is "Z:\src\", and the root asked about is "Z:\". A path
    // without a drive letter here counts as not on a share.
    if (folder.size() < 2 || folder[1] != L':') return false;
    const wchar_t root[] = {folder[0], L':', L'\\', L'\0'};
    return GetDriveTypeW(root) == DRIVE_REMOTE;
}

HANDLE OpenForAttributes(std::wstring_view folder) {
    const std::wstring name(folder);
    return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

FolderState StateOf(std::wstring_view folder, bool beforeListing) {
    const std::int64_t seenAt = SteadyNanoseconds();
    FILETIME now{};
    // Read before the folder is opened and its times are fetched, so that a change made in between
    // carries a later time and cannot pass as settled.
    if (beforeListing) GetSystemTimePreciseAsFileTime(&now);
    const HANDLE handle = OpenForAttributes(folder);
    if (handle == INVALID_HANDLE_VALUE) return {};
    FolderState state;
    state.identity = IdentityOf(handle);
    state.seenAt = seenAt;
    FILE_BASIC_INFO times;
    // If this fails, the identity still stands but both times stay 0, and neither `settled` nor
    // `timesKept` is set.
    if (GetFileInformationByHandleEx(handle, FileBasicInfo, &times, sizeof times)) {
        state.changed = times.ChangeTime.QuadPart;
        state.modified = times.LastWriteTime.QuadPart;
        if (beforeListing) {
            state.settled = SettledAt(state.changed, state.modified, Ticks(now), kTicksPerSecond);
            // The name alone is not enough: a share may report NTFS for the server's disk while
            // its times still come through the client.
            state.timesKept = KeepsFolderTimes(handle) && !OnAShare(folder);
        }
    }
    CloseHandle(handle);
    return state;
}

}  // namespace

FolderIdentity IdentityOf(std::wstring_view folder) {
    const HANDLE handle = OpenForAttributes(folder);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const FolderIdentity identity = IdentityOf(handle);
    CloseHandle(handle);
    return identity;
}

FolderState StateOf(std::wstring_view folder) { return StateOf(folder, false); }

FolderState StateBeforeListing(std::wstring_view folder) { return StateOf(folder, true); }

}  // namespace textsearch
