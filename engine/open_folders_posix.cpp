/*
 * Keeps a stack of open folders for each thread and matches a path against its top entry alone.
 * Handles are only noted here, never closed.
 */
#include "open_folders_posix.h"

#include <algorithm>
#include <vector>

#include "host_path.h"

namespace textsearch {

namespace {

struct OpenFolder {
    std::u16string text;
    int handle;
};

std::vector<OpenFolder>& Folders() {
    static thread_local std::vector<OpenFolder> folders;
    return folders;
}

}  // namespace

void NoteOpenFolder(std::u16string_view folderText, int handle) {
    Folders().push_back(OpenFolder{std::u16string(folderText), handle});
}

void ForgetOpenFolder(int handle) {
    auto& folders = Folders();
    const auto found = std::find_if(folders.rbegin(), folders.rend(),
                                    [handle](const OpenFolder& folder) { return folder.handle == handle; });
    // base() of a reverse iterator points one past its element, hence the std::next; a handle that
    // was never noted changes nothing.
    if (found != folders.rend()) folders.erase(std::next(found).base());
}

int FolderHandleFor(std::u16string_view path, std::u16string_view& name) {
    const auto& folders = Folders();
    if (folders.empty()) return -1;
    const OpenFolder& newest = folders.back();
    if (!path.starts_with(newest.text)) return -1;
    name = path.substr(newest.text.size());
    // With the newest text "src/", "src/a.txt" yields "a.txt", but "src/lib/a.txt" leaves a
    // separator and gives -1, with `name` already overwritten.
    if (name.empty() || name.find(kPathSeparator) != std::u16string_view::npos) return -1;
    // "." and ".." are not entries of the folder in the sense meant here.
    if (name == u"." || name == u"..") return -1;
    return newest.handle;
}

}  // namespace textsearch
