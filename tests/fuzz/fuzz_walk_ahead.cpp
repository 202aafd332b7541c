// libFuzzer target: the walk with folders read ahead must meet what the walk
// meets alone, on any tree the input describes, with any number of readers
// and any bounds.
//   input: [readers and bounds] then one byte a step: the low three bits say
//   what is made (a folder, a file, a hidden folder, a link back up, a link
//   to another folder, a dangling link), the rest in which folder.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "listing_readers.h"
#include "test_support.h"
#include "walk_recording.h"

namespace {

using textsearch::testing::TempFolder;

constexpr std::size_t kMostSteps = 160;

void MakeTree(const TempFolder& tree, const std::uint8_t* steps, std::size_t count) {
    std::vector<std::string> folders{""};
    for (std::size_t i = 0; i < count && i < kMostSteps; ++i) {
        const unsigned what = steps[i] & 7;
        const std::string& in = folders[(steps[i] >> 3) % folders.size()];
        const std::string name = std::to_string(i);
        switch (what) {
            case 0:
            case 1:
            case 2: {
                std::string folder = in + (what == 2 ? ".h" : "d") + name + "/";
                tree.MakeFolder(folder);
                folders.push_back(std::move(folder));
                break;
            }
            case 3:
            case 4: tree.Write(in + "f" + name, what == 3 ? "x" : ""); break;
            case 5:
                // Never from the top folder, whose ".." lies outside the tree.
                if (!in.empty()) symlink("..", (tree / (in + "up" + name)).c_str());
                break;
            case 6: {
                const std::string& to = folders[(steps[i] >> 5) % folders.size()];
                symlink((tree / to).c_str(), (tree / (in + "to" + name)).c_str());
                break;
            }
            default: symlink("nowhere", (tree / (in + "no" + name)).c_str()); break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const int readers = 1 + (data[0] & 3);
    const std::size_t mostListings[] = {1, 2, 8, 1024};
    const std::size_t mostBytes[] = {1, 4096, std::size_t{1} << 20, std::size_t{16} << 20};
    const TempFolder tree;
    MakeTree(tree, data + 1, size - 1);

    textsearch::testing::WalkRecorder alone;
    const std::int32_t aloneCount = alone.Walk(tree.path(), "*.*");
    textsearch::testing::ListingReaders ahead(readers, mostListings[data[0] >> 2 & 3], mostBytes[data[0] >> 4 & 3]);
    textsearch::testing::WalkRecorder walk;
    const std::int32_t count = walk.Walk(tree.path(), "*.*", &ahead.ahead);
    if (walk.calls != alone.calls || walk.failedFolders != alone.failedFolders || count != aloneCount) {
        std::fprintf(stderr, "the walk with folders read ahead: %zu calls, %d files; alone: %zu calls, %d files\n",
                     walk.calls.size(), count, alone.calls.size(), aloneCount);
        std::abort();
    }
    return 0;
}
