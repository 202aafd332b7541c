// The trees the fuzz targets walk and search, made from their inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "test_support.h"

namespace textsearch::testing {

// The most steps of an input that make the tree.
constexpr std::size_t kMostTreeSteps = 160;

// Ends the steps that make a tree; what follows is the target's own.
constexpr std::uint8_t kTreeEnds = 0xFF;

// Makes in `tree` what `steps` say, one byte a step, up to kTreeEnds or
// kMostTreeSteps: the low three bits say what is made (0-1 a folder, 2 a
// hidden folder, 3-4 a file, 5 a link back up, 6 a link to another folder,
// 7 a dangling link), the rest in which folder of those made so far. A
// file's bytes are `fileBytes(step, byte)`. Returns the folders, the top
// one ("") first, each ending in '/'.
std::vector<std::string> MakeFuzzTree(const TempFolder& tree, const std::uint8_t* steps, std::size_t count,
                                      const std::function<std::string(std::size_t, std::uint8_t)>& fileBytes);

}  // namespace textsearch::testing
