// Deciding whether a file's text holds the search text.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace textsearch {

enum class Decoding;

// The decision by the book: LoadFileText, LowerCase when `ignoreCase`, Pos.
// `searchText` is already lower-cased when `ignoreCase` is set.
bool LiteralFileContains(const std::u16string& path, const std::u16string& searchText, bool useUtf8,
                         bool ignoreCase);

// The same decision for every file, made without building the line list or
// the joined text: the file is read once into a buffer kept from file to
// file, and searched in place where its decoding allows. Fails exactly where
// LoadFileText fails. Build one per search.
class TextMatcher {
public:
    TextMatcher(std::u16string searchText, bool useUtf8, bool ignoreCase);

    bool IsFor(const std::u16string& searchText, bool useUtf8, bool ignoreCase) const {
        return searchText == searchText_ && useUtf8 == useUtf8_ && ignoreCase == ignoreCase_;
    }

    bool FileContains(const std::u16string& path);

    // The same decision for bytes already read (the file's whole content).
    bool BytesContain(const unsigned char* bytes, std::size_t size);

private:
    bool ContainsUnits(const char16_t* units, std::size_t count) const;
    bool ContainsBytes(const unsigned char* bytes, std::size_t size);
    bool DecodedContains(const unsigned char* bytes, std::size_t size, Decoding decoding);

    std::u16string searchText_;
    bool useUtf8_;
    bool ignoreCase_;
    // The literal path serves search texts that a line end, a NUL or a lone
    // surrogate makes special; they are rare.
    bool literalOnly_ = false;
    bool asciiNeedle_ = true;
    std::string utf8Needle_;            // the search text in UTF-8
    std::vector<std::size_t> unitKmp_;  // failure table over searchText_
    std::vector<unsigned char> buffer_;
    std::vector<unsigned char> folded_;
    std::u16string decoded_;
};

}  // namespace textsearch
