// Helpers for tests that work on real temporary folders.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "textsearch/host_path.h"

namespace textsearch::testing {

// The host's separator, for building expected paths.
inline const std::string kSep(1, static_cast<char>(kPathSeparator));

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class TempFolder {
public:
    TempFolder();
    // Under `base` when it is a folder (such as a memory file system's),
    // else under the system's temporary folder.
    explicit TempFolder(const std::string& base);
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& path() const { return path_; }
    // `relative` joined to the folder; its '/' become the host's separator.
    std::string operator/(std::string_view relative) const;
    // Writes `bytes` to `relative`, creating the folders on the way.
    std::string Write(std::string_view relative, std::string_view bytes) const;
    std::string MakeFolder(std::string_view relative) const;
    // The bytes of the file at `path` (a whole path).
    static std::string Read(const std::string& path);

private:
    std::string path_;
};

// Makes `path` the current folder until the object goes, then puts the one
// before it back.
class CurrentFolder {
public:
    explicit CurrentFolder(const std::string& path);
    ~CurrentFolder();
    CurrentFolder(const CurrentFolder&) = delete;
    CurrentFolder& operator=(const CurrentFolder&) = delete;

private:
    std::filesystem::path previous_;
};

// The small tree the windows' pictures show a search of "needle" in,
// ignoring case: four hits, one with a path that wraps in the results box.
void WriteScreenshotTree(const TempFolder& tree);

// Writes `bytes` to one file for each of `lengths`, in one chain of
// folders with names of about 100 characters under `tree`, the file's whole path having
// at least that many characters; returns the files' paths, sorted.
std::vector<std::string> WriteFilesAtDepths(const TempFolder& tree, const std::vector<std::size_t>& lengths,
                                            std::string_view bytes);

#ifndef _WIN32
// The first folder from `path` up to the root that someone other than this
// user or root owns or can write to; empty when there is none, so that what
// lies in `path` is the user's alone.
std::string FolderOthersCanChangeOn(const std::string& path);
#endif

// The path of the standard library for a path text of the tests.
std::filesystem::path FsPath(const std::string& path);

// UTF-16 text from UTF-8 (or host bytes), and back, for readable tests.
std::u16string U16(std::string_view utf8);
std::string U8(std::u16string_view text);

}  // namespace textsearch::testing
