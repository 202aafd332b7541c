// libFuzzer target: the walk with folders read ahead must meet what the walk
// meets alone, on any tree the input describes, with any number of readers
// and any bounds, and when the tree changes during the walk, after folders
// were read ahead and before the walk comes to them.
//   input: [readers, bounds, and whether to wait until the tree is settled]
//   [the walk's call at which the tree changes]
//   then one byte a step: the low three bits say what is made (a folder, a
//   file, a hidden folder, a link back up, a link to another folder, a
//   dangling link), the rest in which folder; after a byte 0xFF, one byte a
//   change: a file added, a file removed, the folder removed and made again
//   empty, a subfolder added, the folder removed, or swapped for a file.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz/fuzz_tree.h"
#include "listing_readers.h"
#include "test_support.h"
#include "walk_recording.h"

namespace {

using textsearch::testing::MakeFuzzTree;
using textsearch::testing::TempFolder;

using textsearch::testing::kMostTreeSteps;

// What the walk's files hold does not matter to it.
std::string FileBytes(std::size_t /*step*/, std::uint8_t step) { return (step & 7) == 3 ? "x" : ""; }

// Changes the tree as the bytes after the 0xFF say; nothing happens to what
// is no longer there.
void ChangeTree(const TempFolder& tree, const std::vector<std::string>& folders, const std::uint8_t* steps,
                std::size_t count) {
    std::error_code ignored;
    for (std::size_t i = 0; i < count && i < kMostTreeSteps; ++i) {
        const std::size_t which = (steps[i] >> 3) % folders.size();
        const std::string folder = tree / folders[which];
        const std::string name = "c" + std::to_string(i);
        // The top folder itself stays.
        const bool top = which == 0;
        switch (steps[i] & 7) {
            case 0: tree.Write(folders[which] + name, "x"); break;
            case 1:
                for (const auto& entry : std::filesystem::directory_iterator(folder, ignored))
                    if (entry.is_regular_file(ignored)) {
                        std::filesystem::remove(entry.path(), ignored);
                        break;
                    }
                break;
            case 2:
                if (!top && std::filesystem::remove_all(folder, ignored) > 0) std::filesystem::create_directory(folder, ignored);
                break;
            case 3: std::filesystem::create_directory(folder + "/" + name, ignored); break;
            case 4:
                if (!top) std::filesystem::remove_all(folder, ignored);
                break;
            case 5:
                if (!top && std::filesystem::remove_all(folder, ignored) > 0) tree.Write(folders[which].substr(0, folders[which].size() - 1), "x");
                break;
            default: break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const int readers = 1 + (data[0] & 3);
    const std::size_t mostListings[] = {1, 2, 8, 1024};
    const std::size_t mostBytes[] = {1, 4096, std::size_t{1} << 20, std::size_t{16} << 20};
    const long changeAt = data[1];
    const std::uint8_t* steps = data + 2;
    const std::size_t count = size - 2;
    const std::uint8_t* marker = static_cast<const std::uint8_t*>(std::memchr(steps, textsearch::testing::kTreeEnds, count));
    const std::uint8_t* changes = marker != nullptr ? marker + 1 : steps + count;
    const std::size_t changeCount = static_cast<std::size_t>(steps + count - changes);

    // Two trees made alike, each changed at the same call of its walk.
    const TempFolder aloneTree;
    const TempFolder tree;
    const std::vector<std::string> aloneFolders = MakeFuzzTree(aloneTree, steps, count, FileBytes);
    const std::vector<std::string> folders = MakeFuzzTree(tree, steps, count, FileBytes);
    // Listings read ahead are taken only of folders settled when read; every
    // other input walks a tree just made, faster, where none is taken.
    if (data[0] & 0x40) textsearch::testing::WaitUntilSettled();

    textsearch::testing::WalkRecorder alone;
    alone.act = [&](const textsearch::testing::Call&, bool&) {
        if (static_cast<long>(alone.calls.size()) == changeAt) ChangeTree(aloneTree, aloneFolders, changes, changeCount);
    };
    const std::int32_t aloneCount = alone.Walk(aloneTree.path(), "*.*");
    textsearch::testing::ListingReaders ahead(readers, mostListings[data[0] >> 2 & 3], mostBytes[data[0] >> 4 & 3]);
    textsearch::testing::WalkRecorder walk;
    walk.act = [&](const textsearch::testing::Call&, bool&) {
        if (static_cast<long>(walk.calls.size()) != changeAt) return;
        while (ahead.ahead.ReadOne()) {
        }
        ChangeTree(tree, folders, changes, changeCount);
    };
    const std::int32_t count2 = walk.Walk(tree.path(), "*.*", &ahead.ahead);
    for (textsearch::testing::Call& call : alone.calls) call.path.replace(0, aloneTree.path().size(), tree.path());
    for (std::string& folder : alone.failedFolders) folder.replace(0, aloneTree.path().size(), tree.path());
    if (walk.calls != alone.calls || walk.failedFolders != alone.failedFolders || count2 != aloneCount) {
        std::fprintf(stderr, "the walk with folders read ahead: %zu calls, %d files; alone: %zu calls, %d files\n",
                     walk.calls.size(), count2, alone.calls.size(), aloneCount);
        std::abort();
    }
    return 0;
}
