// The form of a path that a Win32 call takes whatever the path's length.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

namespace textsearch {

// `path` made absolute as the system itself makes a path absolute
// (GetFullPathNameW: against the current folder, "." and ".." resolved, "/"
// read as "\", trailing dots and blanks of the last name dropped), then
// marked "\\?\" for a drive path and "\\?\UNC\" for a network path, which
// lifts the MAX_PATH limit while it means the very file or folder that the
// plain path names. A path already in the system's own namespaces ("\\?\",
// "\??\", "\\.\") is handed on as it is, and so is a path the system cannot
// make absolute: the call it is handed to then fails as it would have.
// Paths up to a few hundred characters take no allocation.
class LongPath {
public:
    explicit LongPath(const std::u16string& path);
    LongPath(const LongPath&) = delete;
    LongPath& operator=(const LongPath&) = delete;

    // NUL-terminated; lives as long as this object.
    const wchar_t* c_str() const { return text_; }
    std::wstring_view view() const { return {text_, length_}; }

private:
    static constexpr std::size_t kInlineCapacity = 640;
    wchar_t inline_[kInlineCapacity];
    std::unique_ptr<wchar_t[]> heap_;
    const wchar_t* text_;
    std::size_t length_;
};

}  // namespace textsearch
