/*
 * Opens a folder just long enough to ask for its volume's serial number and file id, then closes
 * it. When the folder cannot be opened, or neither query answers, the identity comes back with
 * `known` false.
 */
#include "io/folder_identity_win32.h"

#include <windows.h>

#include <cstring>
#include <string>

namespace textsearch {

namespace {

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
    // The serial number has 32 bits here, where FILE_ID_INFO gives 64, and `inodeHigh` stays 0.
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle, &info))
        return FolderIdentity{true, info.dwVolumeSerialNumber,
                              static_cast<std::uint64_t>(info.nFileIndexHigh) << 32 | info.nFileIndexLow};
    return {};
}

HANDLE OpenForAttributes(std::wstring_view folder) {
    const std::wstring name(folder);
    // CreateFileW opens a folder only with FILE_FLAG_BACKUP_SEMANTICS. Without
    // FILE_FLAG_OPEN_REPARSE_POINT a link is followed, so the identity is its target's.
    return CreateFileW(name.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

}  // namespace

FolderIdentity IdentityOf(std::wstring_view folder) {
    const HANDLE handle = OpenForAttributes(folder);
    if (handle == INVALID_HANDLE_VALUE) return {};
    const FolderIdentity identity = IdentityOf(handle);
    CloseHandle(handle);
    return identity;
}

}  // namespace textsearch
