// Which files of a walk are searched: those whose extension, from the last
// dot on, occurs anywhere in the filter text (the case of A-Z ignored), or
// every file when the filter holds "*.*".
#pragma once

#include <string>
#include <string_view>

namespace textsearch {

class ExtensionFilter {
public:
    explicit ExtensionFilter(std::u16string_view filterText);

    // Whether the entry `name` passes; `scratch` spares an allocation per
    // name (any text, changed). Safe on any number of threads, each with a
    // scratch of its own.
    bool Passes(std::u16string_view name, std::u16string& scratch) const;
    // Whether every name passes ("*.*").
    bool PassesAll() const { return passesAll_; }

private:
    std::u16string lowered_;
    bool passesAll_;
};

}  // namespace textsearch
