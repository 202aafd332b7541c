// The text a search looks in has every line end as CR LF, and a CR LF after
// a last line that has none. This puts raw text into that form on the fly,
// a piece at a time, for search texts that hold a line end.
#pragma once

#include <cstddef>

namespace textsearch {

class LineEndNormalizer {
public:
    // Writes the next piece of the text to `out`, which has room for twice
    // `count` units, with each CR LF, lone CR and lone LF as CR LF; a CR LF
    // cut apart by the pieces' border counts once. Returns the units written.
    // `Unit` is unsigned char for text searched as bytes, char16_t otherwise.
    template <typename Unit>
    std::size_t Normalize(const Unit* units, std::size_t count, Unit* out);

    // True when the text so far is not empty and does not end in a line end,
    // so that its end adds CR LF.
    bool EndAddsLineEnd() const { return textSeen_ && !endsInLineEnd_; }

private:
    bool afterCr_ = false;
    bool textSeen_ = false;
    bool endsInLineEnd_ = false;
};

}  // namespace textsearch
