/*
 * Reads a file whole, decodes it past its mark, and rebuilds the text with uniform line ends by
 * way of SplitLines and JoinLines. Running out of memory on the way is reported as EOutOfMemory.
 */
#include "text/load_file_text.h"

#include <new>
#include <stdexcept>

#include "text/decoding.h"
#include "textsearch/code_page.h"
#include "textsearch/errors.h"
#include "io/file_reading.h"

namespace textsearch {

std::vector<std::u16string> SplitLines(std::u16string_view decoded) {
    const std::size_t nul = decoded.find(u'\0');
    if (nul != std::u16string_view::npos) decoded = decoded.substr(0, nul);
    std::vector<std::u16string> lines;
    std::size_t at = 0;
    while (at < decoded.size()) {
        std::size_t end = decoded.find_first_of(u"\r\n", at);
        if (end == std::u16string_view::npos) end = decoded.size();
        lines.emplace_back(decoded.substr(at, end - at));
        // Steps over one line end, taking CR and LF together only in that order: "a\r\n\nb" gives
        // "a", "" and "b". A line end at the very end adds no empty line, as the loop then stops.
        at = end;
        if (at < decoded.size() && decoded[at] == u'\r') ++at;
        if (at < decoded.size() && decoded[at] == u'\n') ++at;
    }
    return lines;
}

std::u16string JoinLines(const std::vector<std::u16string>& lines) {
    std::size_t length = 0;
    // The 2 is for CR LF, so the text is allocated once.
    for (const auto& line : lines) length += line.size() + 2;
    std::u16string text;
    text.reserve(length);
    for (const auto& line : lines) {
        text += line;
        text += u"\r\n";
    }
    return text;
}

std::u16string LoadFileText(const std::u16string& Path, bool UseUtf8) {
    return LoadFileText(Path, UseUtf8, SystemAnsiCodePage());
}

std::u16string LoadFileText(const std::u16string& Path, bool UseUtf8, int codePage) {
    try {
        // Declared outside the inner block so that the file is closed and its bytes and decoded
        // text are freed before JoinLines allocates the result.
        std::vector<std::u16string> lines;
        {
            ReadOnlyFile file(Path);
            // Bytes that a file which shrank no longer holds stay zero.
            std::vector<unsigned char> buffer(file.Size());
            file.Read(buffer.data(), buffer.size());
            const DecodingChoice choice = ChooseDecoding(buffer.data(), buffer.size(), UseUtf8);
            std::u16string decoded;
            Decoder(codePage).Decode(choice.decoding, buffer.data() + choice.markLength,
                                     buffer.size() - choice.markLength, decoded);
            lines = SplitLines(decoded);
        }
        return JoinLines(lines);
    } catch (const std::bad_alloc&) {
        throw EOutOfMemory();
    } catch (const std::length_error&) {
        // A size beyond what a container can hold counts as running out of memory too.
        throw EOutOfMemory();
    }
}

}  // namespace textsearch
