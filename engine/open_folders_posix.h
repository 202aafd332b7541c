// The folders whose listings are open on this thread, newest last, so that
// a file named by the newest folder's text and an entry name is opened
// relative to that folder's handle instead of through its whole path.
#pragma once

#include <string>
#include <string_view>

namespace textsearch {

// `folderText` is the folder as the listing's pattern gave it, ending in the
// separator (or empty for the current folder); `handle` its open descriptor.
void NoteOpenFolder(std::u16string_view folderText, int handle);
void ForgetOpenFolder(int handle);

// The handle of the newest open folder when `path` is an entry directly in
// it, with `name` set to the entry's name; otherwise -1.
int FolderHandleFor(std::u16string_view path, std::u16string_view& name);

}  // namespace textsearch
