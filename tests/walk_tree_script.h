// A made-up tree of folders, and the walk's tree driven over it as many
// threads would drive it, in an order a source of numbers chooses: for the
// test and the fuzz target of the walk's tree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace textsearch::testing {

// A folder of the made-up tree: its entries in listing order. Files end in
// ".hit" (a hit), ".bad" (a failure), ".skip" (left out by the filter) or
// ".txt"; a folder fails to be listed, after its entries, when `failed`.
struct FakeFolder {
    std::uint64_t inode = 0;
    bool failed = false;
    struct Entry {
        std::u16string name;
        std::unique_ptr<FakeFolder> folder;  // null for a file and for a link
        std::uint64_t linkTo = 0;            // a link to a folder of the tree: its inode
    };
    std::vector<Entry> entries;
};

// A source of numbers: what the tree holds, or which piece of work comes next.
using Choices = std::function<unsigned()>;

// A tree of at most `mostFolders` folders, each of up to six entries: files,
// subfolders, and links to folders above or beside.
std::unique_ptr<FakeFolder> MakeFakeTree(const Choices& choose, std::size_t mostFolders);

// What one walk of `start` hands on, in order: "hit PATH", "file PATH" (a
// file that failed) and "folder PATH" (a folder that failed, after what is
// under it); a link back into a folder being walked is not followed.
std::vector<std::string> WalkedAlone(const FakeFolder& start);

// The same from the walk's tree with a window of `window` bytes, its
// folders taken, listed, its files taken, decided and its answers taken in
// the order `choose` says, and memory running out now and then for a
// first listing or for a file's answer.
std::vector<std::string> DrivenInAnyOrder(const FakeFolder& start, std::size_t window, const Choices& choose);

}  // namespace textsearch::testing
