// libFuzzer target: the walk's tree, which many threads share, must hand on
// what one walk meets, in its order, on any tree and in any order of work
// the input describes: folders listed, runs of files taken and decided and
// answers taken in any order, with links back up and folders that fail.
//   input: [window] then the bytes that make the tree and choose the work,
//   read in turn (zeros once the input is used up).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "walk_tree_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::size_t window = 1 + static_cast<std::size_t>(data[0] % 16) * 512;  // bytes: from less than a folder to a few
    std::size_t at = 1;
    const textsearch::testing::Choices choose = [&]() -> unsigned { return at < size ? data[at++] : 0; };
    const auto start = textsearch::testing::MakeFakeTree(choose, 40);
    const auto expected = textsearch::testing::WalkedAlone(*start);
    if (textsearch::testing::DrivenInAnyOrder(*start, window, choose) != expected) {
        std::fprintf(stderr, "the walk's tree handed on something else than one walk meets\n");
        std::abort();
    }
    return 0;
}
