// The string list's indexed read, as both windows' drop handlers use it.
#pragma once

#include <cstddef>

#include "textsearch/errors.h"

namespace textsearch::ui {

// The entry at `index`; out of range fails with EStringListError.
template <typename List>
const auto& StringAt(const List& list, long long index) {
    if (index < 0 || index >= static_cast<long long>(list.size())) throw EStringListError::IndexOutOfBounds(index);
    return list[static_cast<std::size_t>(index)];
}

}  // namespace textsearch::ui
