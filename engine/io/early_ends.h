// What a read that delivers nothing before the size a file had when it was
// opened means. Only a file that has shrunk since ends early; one that has
// not may have been cut and grown again meanwhile, and is read once more at
// that place; a second such end there is a failure of the read (a share
// whose server answers short while its client still says the old size).
#pragma once

#include <cstdint>

namespace textsearch {

class EarlyEnds {
public:
    enum class Meaning { End, ReadAgain, Failure };

    // For a read at `from` that delivered nothing, the file now being
    // `sizeNow` bytes long.
    Meaning At(std::uint64_t from, std::uint64_t sizeNow) {
        if (sizeNow <= from) return Meaning::End;
        if (from == last_) return Meaning::Failure;
        last_ = from;
        return Meaning::ReadAgain;
    }

private:
    std::uint64_t last_ = UINT64_MAX;
};

}  // namespace textsearch
