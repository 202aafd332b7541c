/*
 * Small text helpers: ASCII lower-casing, a one-based search and the cutting of file names. The
 * Extract functions return views into the caller's text, which must outlive them.
 */
#include "textsearch/runtime.h"

#include "textsearch/host_path.h"

namespace textsearch {

void LowerCaseInPlace(std::u16string& text) {
    for (char16_t& c : text) {
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + (u'a' - u'A'));
    }
}

std::u16string LowerCase(std::u16string_view text) {
    std::u16string result(text);
    LowerCaseInPlace(result);
    return result;
}

std::size_t Pos(std::u16string_view sub, std::u16string_view text) {
    if (sub.empty() || text.empty()) return 0;
    const std::size_t at = text.find(sub);
    // Shifted by one so that 0 can mean "not found": "b" in "ab" gives 2.
    return at == std::u16string_view::npos ? 0 : at + 1;
}

std::u16string_view ExtractFileExt(std::u16string_view name) {
    const std::size_t at = name.find_last_of(kExtensionDelimiters);
    // A dot counts only when no other delimiter follows it.
    if (at == std::u16string_view::npos || name[at] != u'.') return {};
    return name.substr(at);
}

std::u16string_view ExtractFilePath(std::u16string_view text) {
    const std::size_t at = text.find_last_of(kPathDelimiters);
    if (at == std::u16string_view::npos) return {};
    return text.substr(0, at + 1);
}

}  // namespace textsearch
