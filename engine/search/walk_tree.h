// The folders of a search that many threads walk at once, as a tree: each
// listed folder holds the files of its listing that passed the filter and
// its subfolders, in the listing's order, so that whatever order folders
// are listed and files decided in, the answers are handed on in the order
// one walk meets them: depth first, each folder's entries in the order its
// listing gave them, a folder that could not be listed (or not to its end)
// told once everything under it is. A folder reached again through a link
// while it is being walked (an ancestor of itself) lists nothing.
//
// Work is taken in walk order as far as the threads allow: the folders to
// list are kept in walk order and the earliest is taken first; files are
// taken by runs of one folder, the folders in the order they were listed
// (or, spread, a run of each in turn: a share's server may answer the
// lookups in one folder one at a time). While `window` files or more wait
// to be handed on, only the folder the head of the walk waits for is
// listed, so that memory stays bounded while the head is held up.
//
// Not safe on several threads at once: the search's lock guards every call.
// What a taken folder or run refers to stays where it is until it is
// listed or decided, so that its taker reads and writes it without the lock.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "io/folder_identity.h"
#include "io/open_folders.h"
#include "walk/extension_filter.h"
#include "walk/folder_lister.h"

namespace textsearch {

class WalkTree {
public:
    class Folder;

    // Files of one folder taken to decide, consecutive in its listing.
    struct FileRun {
        Folder* folder = nullptr;
        std::uint32_t first = 0;
        std::uint32_t count = 0;
    };

    // What one file came to, written by whoever decides it.
    struct Answer {
        bool hit = false;
        std::exception_ptr failure;
        // Memory ran out on a thread that shares it with others: one thread
        // alone tries again before the file is lost.
        bool outOfMemory = false;
        std::u16string path;  // of a hit or a failure
        // For the try again: where the file opens, and what its listing knew.
        std::shared_ptr<const SharedFolder> folder;
        EntryKind known = EntryKind::Unknown;
    };

    // What the head of the walk hands on.
    struct Delivery {
        enum class Kind { Hit, FileFailed, FolderFailed, TryAgain };
        Kind kind = Kind::Hit;
        std::u16string path;
        std::exception_ptr failure;  // of a file
        int code = 0;                // of a folder
        // For TryAgain: where the file is opened.
        std::shared_ptr<const SharedFolder> folder;
        EntryKind known = EntryKind::Unknown;
    };

    // What the tree lets go of: the handles of folders whose files and
    // subfolders are all taken, and the folders handed on. Its taker
    // destroys them once the lock is let go, so that closing descriptors
    // and freeing memory keep no other thread waiting.
    class Leftovers {
    public:
        Leftovers();
        ~Leftovers();
        Leftovers(const Leftovers&) = delete;
        Leftovers& operator=(const Leftovers&) = delete;
        void Clear();

    private:
        friend class WalkTree;
        std::vector<std::shared_ptr<const SharedFolder>> handles_;
        std::vector<std::u16string> texts_;
        std::vector<std::unique_ptr<Folder>> folders_;
    };

    // Moves what the tree let go of since the last call to `into`, which
    // must be empty.
    void TakeLeftovers(Leftovers& into);

    // `start` as the walk takes it: one trailing separator stripped from a
    // folder text that was not empty ("" is then the root of a POSIX host).
    WalkTree(std::u16string_view start, std::u16string_view filterText, std::size_t window);
    ~WalkTree();
    WalkTree(const WalkTree&) = delete;
    WalkTree& operator=(const WalkTree&) = delete;

    // The earliest folder still to be listed, taken for listing, while the
    // window has room or it is the folder the head waits for; null
    // otherwise. `parentHandle` becomes the parent's handle, when it has
    // one, for the listing to open the folder through.
    Folder* TakeFolder(std::shared_ptr<const SharedFolder>& parentHandle);
    bool HasFolderToTake() const;

    std::size_t Window() const { return window_; }

    // Where the taken `folder` lies, for listing it (its parent's handle
    // aside); the views live until it is listed.
    FolderPlace PlaceOf(const Folder& folder) const;

    // Gives the taken `folder` its listing, with the handle its files and
    // subfolders open through (null: none kept), and sorts its entries into
    // files that pass the filter and subfolders; `scratch` is any text of
    // the calling thread's. Called by the folder's taker without the lock:
    // nothing else touches a folder being listed.
    void Fill(Folder& folder, FolderListing&& listing, std::shared_ptr<const SharedFolder> handle,
              std::u16string& scratch) const;

    // The filled `folder` joins the walk. Returns how many pieces of work it
    // adds: its subfolders, and its files as one.
    std::size_t Listed(Folder& folder);

    bool HasFiles() const { return !withFiles_.empty(); }
    std::size_t FilesWaiting() const { return filesWaiting_; }

    // Up to `most` files of one folder (HasFiles): the earliest listed, or
    // with `spread` the folder whose turn it is.
    FileRun TakeFiles(std::size_t most, bool spread);

    // Up to `most` of the files of `folder` not yet taken; a run of none
    // (count 0) when none are left.
    FileRun TakeFilesOf(Folder& folder, std::size_t most);

    // For a taken run: its folder's path, its handle (null: none), and each
    // file's name, what the listing knew of it, and its answer to fill in.
    const std::u16string& PathOf(const FileRun& run) const;
    const std::shared_ptr<const SharedFolder>& HandleOf(const FileRun& run) const;
    std::u16string_view NameOf(const FileRun& run, std::uint32_t i) const;
    EntryKind KnownKindOf(const FileRun& run, std::uint32_t i) const;
    Answer& AnswerOf(const FileRun& run, std::uint32_t i);

    // How to open again a folder whose handle was not kept: from the handle
    // of the nearest folder above it that has one (null: from the start, by
    // its path), down the folders between, each by its name, each checked
    // to be the folder it was when listed.
    struct WayBack {
        std::shared_ptr<const SharedFolder> from;
        std::u16string startPath;
        FolderIdentity startIdentity;
        std::vector<std::pair<std::u16string, FolderIdentity>> down;
    };
    // The way back to the folder of `run`, or to the parent of the taken
    // folder `folder`.
    void WayBackTo(const FileRun& run, WayBack& way) const { WayBackTo(*run.folder, way); }
    void WayBackToParentOf(const Folder& folder, WayBack& way) const { WayBackTo(*ParentOf(folder), way); }

    // Gives the files of `run` from `kept` on back, untaken, so that other
    // threads take them (a run that turned out slow holds up the head of
    // the walk): true, with `run` shortened to `kept` files, when no later
    // file of its folder was taken since; false, with nothing changed,
    // otherwise.
    bool GiveBack(FileRun& run, std::uint32_t kept);

    // The run's answers are in; true when the head of the walk can move on.
    bool Decided(const FileRun& run);

    // True when the head of the walk can move on: what it waits for is
    // decided or listed.
    bool HeadReady() const;

    // Moves every answer that the head of the walk reaches, in walk order,
    // to `deliveries` (only hits, failures and tries again), and lets go of
    // what it passed. Returns how many files it passed, which count as
    // waiting to be handed on until HandedOn says they are.
    std::size_t TakeDeliveries(std::vector<Delivery>& deliveries);
    void HandedOn(std::size_t files);

    // Everything was handed on.
    bool Over() const { return head_ == nullptr; }

    // Files listed and not yet handed on.
    std::size_t FilesUndelivered() const { return undelivered_; }

    // The files that passed the filter, so far.
    std::size_t Passed() const { return passed_; }

private:
    // The earliest folder to list, while it may be taken; null otherwise.
    Folder* FolderToTake() const;
    static const Folder* ParentOf(const Folder& folder);
    // Nothing of the listed `folder` is left to take, nor any file out.
    static bool NothingMoreTaken(const Folder& folder);
    // The folder whose listing the head of the walk waits for; null when it
    // waits for none.
    const Folder* HeadWaitsFor() const;
    void WayBackTo(const Folder& folder, WayBack& way) const;
    void Unlink(Folder& folder);
    void InsertAfter(Folder* at, Folder& folder);
    bool IsAncestorOf(const Folder& ancestor, const Folder& folder) const;
    void LetGoOfWhatIsNoLongerNeeded(Folder& folder);
    void Forget(Folder& folder);
    // TakeDeliveries' walk of the head, counting the files it passes.
    std::size_t Advance(std::vector<Delivery>& deliveries);

    struct IdentityHash {
        std::size_t operator()(const FolderIdentity& identity) const noexcept;
    };

    const ExtensionFilter filter_;
    const std::size_t window_;
    std::unique_ptr<Folder> root_;
    // The folders still to list, and those being listed, in walk order.
    Folder* firstToList_ = nullptr;
    Folder* lastToList_ = nullptr;
    std::deque<Folder*> withFiles_;   // folders with files not yet taken, in the order listed
    std::size_t turn_ = 0;            // of spread taking, in withFiles_
    std::size_t filesWaiting_ = 0;    // not yet taken
    std::size_t undelivered_ = 0;     // files listed, not yet handed on
    std::size_t inHand_ = 0;          // of those, taken to hand on
    std::size_t passed_ = 0;
    // The listed folders not yet handed on, by identity, for telling a link back.
    std::unordered_multimap<FolderIdentity, Folder*, IdentityHash> walked_;
    Folder* head_ = nullptr;  // the folder the head of the walk is in
    Leftovers leftovers_;
};

}  // namespace textsearch
