// The system's folder listing on Windows, as every listing of the engine
// asks for it.
#pragma once

#include <windows.h>

#include <string_view>

namespace textsearch {

// The listing's first entry: no short names asked for, and large fetches,
// which on a share take fewer round trips.
inline HANDLE FindFirstEntry(const wchar_t* pattern, WIN32_FIND_DATAW& data) {
    return FindFirstFileExW(pattern, FindExInfoBasic, &data, FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH);
}

// The folder a pattern (in its long form) ending in `suffix` lists: the
// pattern without it, so that its trailing separator keeps a drive's root
// the root.
inline std::wstring_view FolderOfPattern(std::wstring_view pattern, std::size_t suffix) {
    return pattern.substr(0, pattern.size() >= suffix ? pattern.size() - suffix : 0);
}

}  // namespace textsearch
