/*
 * Gives tests real folders and files to work on and clears them away afterwards. A TempFolder
 * creates its folder when constructed, joins relative names to it for writing, and removes the
 * whole tree when destroyed; the functions that build sample trees go through its Write. Path
 * texts become library paths in FsPath, just before the file system is called.
 */
#include "test_support.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <algorithm>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

namespace textsearch::testing {

std::filesystem::path FsPath(const std::string& path) {
#ifdef _WIN32
    // Narrow paths would be read in the ANSI code page; these are UTF-8.
    return std::filesystem::path(std::u8string(path.begin(), path.end()));
#else
    return std::filesystem::path(path);
#endif
}

#ifndef _WIN32
std::string FolderOthersCanChangeOn(const std::string& path) {
    for (std::filesystem::path folder = path; folder != folder.parent_path(); folder = folder.parent_path()) {
        struct stat st;
        // A folder that cannot be examined counts as changeable. So does one with the sticky bit,
        // such as mode 01777, because the group and other write bits alone decide.
        if (stat(folder.c_str(), &st) != 0 || (st.st_uid != geteuid() && st.st_uid != 0) ||
            (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
            return folder.string();
    }
    return {};
}
#endif

TempFolder::TempFolder() : TempFolder(std::string()) {}

TempFolder::TempFolder(const std::string& under) {
    std::random_device seed;
    std::mt19937_64 random(seed());
    std::error_code error;
    // With `error` passed, a missing `under` yields false instead of throwing, and the system's
    // folder is used.
    const std::filesystem::path base = !under.empty() && std::filesystem::is_directory(FsPath(under), error)
                                           ? FsPath(under)
                                           : std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::filesystem::path candidate = base / ("textsearch-" + std::to_string(random() % 1000000000));
        // False means the folder already exists, so another number is tried; taking it over would
        // let the destructor delete someone else's files.
        if (std::filesystem::create_directory(candidate)) {
            const std::u8string text = candidate.u8string();
            path_.assign(text.begin(), text.end());
            return;
        }
    }
    throw std::runtime_error("no temporary folder");
}

TempFolder::~TempFolder() {
    // A destructor must not throw, so what cannot be removed is left behind silently.
    std::error_code ignored;
    std::filesystem::remove_all(FsPath(path_), ignored);
}

std::string TempFolder::operator/(std::string_view relative) const {
    std::string joined = path_ + kSep;
    for (const char c : relative) joined += c == '/' ? kSep : std::string(1, c);
    return joined;
}

std::string TempFolder::Write(std::string_view relative, std::string_view bytes) const {
    const std::string full = *this / relative;
    std::filesystem::create_directories(FsPath(full).parent_path());
    std::ofstream out(FsPath(full), std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // This catches a failed open too, since the stream then stays in its failed state.
    if (!out) throw std::runtime_error("cannot write " + full);
    return full;
}

void WriteScreenshotTree(const TempFolder& tree) {
    tree.Write("notes/readme.txt", "Find the needle here.");
    tree.Write("notes/todo.txt", "nothing");
    tree.Write("src/main.c", "/* needle */");
    tree.Write("src/deep/a/very/long/folder/name/that/wraps/in/the/results/box/data.txt", "NEEDLE");
    tree.Write("文档/说明.txt", "needle 中文");
}

std::vector<std::string> WriteFilesAtDepths(const TempFolder& tree, const std::vector<std::size_t>& lengths,
                                            std::string_view bytes) {
    std::vector<std::string> files;
    std::string folder;
    int level = 0;
    for (const std::size_t length : lengths) {
        const std::string name = "at" + std::to_string(length) + ".txt";
        // The folder carries over from one length to the next, so the chain only deepens. For a
        // tree path of 30 characters and length 200, "at200.txt" gives 31 + 1 + 9 = 41, then 139
        // after one step and 238 after two, which ends the loop.
        while ((tree / folder).size() + 1 + name.size() < length) {
            const std::string step = std::to_string(level++) + std::string(97, 'd');
            folder += folder.empty() ? step : "/" + step;
        }
        files.push_back(tree.Write(folder + "/" + name, bytes));
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::string TempFolder::Read(const std::string& path) {
    std::ifstream in(FsPath(path), std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string TempFolder::MakeFolder(std::string_view relative) const {
    const std::string full = *this / relative;
    std::filesystem::create_directories(FsPath(full));
    return full;
}

// The old folder is noted before the change; if the change throws, no destructor runs and nothing
// needs putting back.
CurrentFolder::CurrentFolder(const std::string& path) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(FsPath(path));
}

CurrentFolder::~CurrentFolder() {
    std::error_code ignored;
    std::filesystem::current_path(previous_, ignored);
}

std::u16string U16(std::string_view utf8) { return TextFromHostBytes(utf8); }
std::string U8(std::u16string_view text) { return HostBytesFromText(text); }

}  // namespace textsearch::testing
