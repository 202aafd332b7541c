// The folders of a search that many threads walk at once, as a tree: each
// listed folder holds the files of its listing that passed the filter and
// its subfolders, in the listing's order, so that whatever order folders
// are listed and files decided in, the answers are handed on in the order
// one walk meets them: depth first, each folder's entries in the order its
// listing gave them, a folder that could not be listed (or not to its end)
// told once everything under it is. A folder reached again through a link
// while it is being walked (an ancestor of itself) lists nothing.
//
// What waits costs little more than its name: a subfolder not yet taken for
// listing is only its entry in its parent's listing, a file only its entry
// and two words, and only hits and failures keep an answer.
//
// Work is taken in walk order as far as the threads allow: the folders to
// list are taken earliest first; files are taken by runs of one folder, the
// folders in the order they were listed (or, spread, a run of each in turn:
// a share's server may answer the lookups in one folder one at a time).
// What is listed and not yet handed on, but for what one walk holds too
// (the listings of the folders the head is in, their files aside), is
// bounded by a window of bytes:
// beyond it, only the folder the head of the walk waits for is listed, so
// that memory stays bounded while the head is held up, and what a held
// walk comes to is listed as it is then; but while the head waits for a
// listing, the folders it meets next are listed too, a few at once, the
// earliest first, as long as the window is not twice full: down a tree
// whose every folder is a round trip away, the threads never have one
// listing at a time.
//
// Memory running out is never the end of a folder or a file: a listing
// that memory ran out for is listed again, once, when the head of the walk
// reaches it, and a file whose answer could not be kept is decided again
// then (Delivery::Kind::TryAgain), by whoever hands the answers on.
//
// Not safe on several threads at once: the search's lock guards every call.
// What a taken folder or run refers to stays where it is until it is
// listed or decided, so that its taker reads it without the lock.
#pragma once

#include <cstddef>
#include <cstdint>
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

    // What deciding file `file` of a run came to, made by whoever decides
    // it; a miss needs none.
    struct Decision {
        std::uint32_t file = 0;  // of the run
        bool hit = false;
        std::exception_ptr failure;
        // Memory ran out: decided again when the head reaches it.
        bool tryAgain = false;
        std::u16string path;  // of a hit or a failure; empty: made again when handed on
    };

    // What the head of the walk hands on.
    struct Delivery {
        enum class Kind { Hit, FileFailed, FolderFailed, TryAgain };
        Kind kind = Kind::Hit;
        std::u16string path;
        std::exception_ptr failure;  // of a file
        int code = 0;                // of a folder
        // For TryAgain: where the file is opened, and what its listing knew.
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
        std::vector<ListingText> names_;
        std::vector<std::unique_ptr<Folder>> folders_;
    };

    // Moves what the tree let go of since the last call to `into`, which
    // must be empty.
    void TakeLeftovers(Leftovers& into);

    // `start` as the walk takes it: one trailing separator stripped from a
    // folder text that was not empty ("" is then the root of a POSIX host).
    // `windowBytes`: see above.
    WalkTree(std::u16string_view start, std::u16string_view filterText, std::size_t windowBytes);
    ~WalkTree();
    WalkTree(const WalkTree&) = delete;
    WalkTree& operator=(const WalkTree&) = delete;

    // The earliest folder still to be listed, taken for listing, while the
    // window allows (see above); null otherwise. `parentHandle` becomes the
    // parent's handle, when it has one, for the listing to open the folder
    // through. Fails with std::bad_alloc, nothing taken, when there is no
    // memory for the folder.
    Folder* TakeFolder(std::shared_ptr<const SharedFolder>& parentHandle);
    bool HasFolderToTake() const;

    // The folder the head of the walk waits for, when memory ran out for its
    // listing the first time: taken to be listed again (as TakeFolder);
    // null when the head waits for no such folder.
    Folder* TakeFolderToListAgain(std::shared_ptr<const SharedFolder>& parentHandle);

    // Whether what is listed and not handed on fills the window, and how
    // many bytes of it.
    bool WindowFull() const { return heldBytes_ >= windowBytes_; }
    std::size_t HeldBytes() const { return heldBytes_; }
    bool WindowHalfFull() const { return heldBytes_ >= windowBytes_ / 2; }

    // Where the taken `folder` lies, for listing it (its parent's handle
    // aside); the views live until it is listed.
    FolderPlace PlaceOf(const Folder& folder) const;

    // Gives the taken `folder` its listing, with the handle its files and
    // subfolders open through (null: none kept), and sorts its entries into
    // files that pass the filter and subfolders; `scratch` is any text of
    // the calling thread's, and `nameScratch` another. Called by the
    // folder's taker without the lock:
    // nothing else touches a folder being listed. Fails with
    // std::bad_alloc; then Fill again with a listing of no entries.
    void Fill(Folder& folder, FolderListing&& listing, std::shared_ptr<const SharedFolder> handle,
              std::u16string& scratch, std::u16string& nameScratch) const;

    // The filled `folder` joins the walk. Returns how many pieces of work it
    // adds: its subfolders, and its files as one. A first listing that
    // memory ran out for (its code OutOfMemoryCode) adds none: the folder is
    // listed again when the head reaches it.
    std::size_t Listed(Folder& folder);

    bool HasFiles() const { return firstWithFiles_ != nullptr; }
    std::size_t FilesWaiting() const { return filesWaiting_; }

    // Up to `most` files (one at least, kMostRunFiles at the most) of one
    // folder (HasFiles): the earliest listed, or with `spread` the folder
    // whose turn it is; up to `mostWithoutHandle` where the folder kept no
    // handle, as each run must open it again.
    static constexpr std::size_t kMostRunFiles = 32;
    FileRun TakeFiles(std::size_t most, bool spread, std::size_t mostWithoutHandle = 0);

    // Up to `most` of the files of `folder` not yet taken; a run of none
    // (count 0) when none are left.
    FileRun TakeFilesOf(Folder& folder, std::size_t most);

    // For a taken run: its folder's path, its handle (null: none), and each
    // file's name (appended to `out`) and what the listing knew of it.
    const std::u16string& PathOf(const FileRun& run) const;
    const std::shared_ptr<const SharedFolder>& HandleOf(const FileRun& run) const;
    void AppendNameOf(const FileRun& run, std::uint32_t i, std::u16string& out) const;
    EntryKind KnownKindOf(const FileRun& run, std::uint32_t i) const;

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
    // folder `folder`; false when there was no memory to note it.
    bool WayBackTo(const FileRun& run, WayBack& way) const { return WayBackTo(*run.folder, way); }
    bool WayBackToParentOf(const Folder& folder, WayBack& way) const { return WayBackTo(*ParentOf(folder), way); }

    // Gives the files of `run` from `kept` on back, untaken, so that other
    // threads take them (a run that turned out slow holds up the head of
    // the walk): true, with `run` shortened to `kept` files, when no later
    // file of its folder was taken since; false, with nothing changed,
    // otherwise.
    bool GiveBack(FileRun& run, std::uint32_t kept);

    // The run is decided: `decisions` (for its hits, failures and tries
    // again, each file once, in any order) are moved in, and `decisions` is
    // left empty. Returns true when the head of the walk can move on.
    bool Decided(const FileRun& run, std::vector<Decision>& decisions);

    // True when the head of the walk can move on: what it waits for is
    // decided or listed, or is to be listed again.
    bool HeadReady() const;

    // Moves every answer that the head of the walk reaches, in walk order,
    // to `deliveries` (only hits, failures and tries again), as far as its
    // capacity, which must be one at least, and lets go of what it passed.
    // Returns how many files it passed, whose part of the window counts
    // until HandedOn says they are handed on. Fails with std::bad_alloc
    // (the path of a try again), with what was moved kept.
    std::size_t TakeDeliveries(std::vector<Delivery>& deliveries);
    void HandedOn(std::size_t files);

    // Everything was handed on.
    bool Over() const { return head_ == nullptr; }

    // The files that passed the filter, so far.
    std::size_t Passed() const { return passed_; }

private:
    // The folder to list next while it may be taken: a folder whose next
    // subfolder is the one, or the start; null otherwise.
    Folder* FolderToTake() const;
    static const Folder* ParentOf(const Folder& folder);
    // Nothing of the listed `folder` is left to take, nor any file out.
    static bool NothingMoreTaken(const Folder& folder);
    // Whether `at` (FolderToTake's) holds what the head of the walk waits
    // to be listed.
    bool HeadWaitsForTheNextOf(const Folder& at) const;
    // Whether the head of the walk waits for a folder to be listed.
    bool HeadWaitsForAListing() const;
    bool WayBackTo(const Folder& folder, WayBack& way) const;
    void Unlink(Folder& folder);
    void InsertAfter(Folder* at, Folder& folder);
    void JoinWithFiles(Folder& folder, bool first);
    void LeaveWithFiles(Folder& folder);
    bool IsAncestorOf(const Folder& ancestor, const Folder& folder) const;
    void LetGoOfWhatIsNoLongerNeeded(Folder& folder);
    void Forget(Folder& folder);
    static std::size_t BytesHeldBy(const Folder& folder);
    static std::size_t FileBytesOf(const Folder& folder);
    // TakeDeliveries' walk of the head, counting the files it passes.
    std::size_t Advance(std::vector<Delivery>& deliveries);

    struct IdentityHash {
        std::size_t operator()(const FolderIdentity& identity) const noexcept;
    };

    const ExtensionFilter filter_;
    const std::size_t windowBytes_;
    std::unique_ptr<Folder> root_;
    // The folders being listed, and those with subfolders not yet taken (each
    // where its next one is), in walk order, and the start until taken.
    Folder* firstToList_ = nullptr;
    Folder* lastToList_ = nullptr;
    std::size_t listing_ = 0;  // folders taken, not yet listed
    // Folders with files not yet taken, in the order listed.
    Folder* firstWithFiles_ = nullptr;
    Folder* lastWithFiles_ = nullptr;
    Folder* turn_ = nullptr;          // of spread taking
    std::size_t filesWaiting_ = 0;    // not yet taken
    std::size_t heldBytes_ = 0;       // by what is listed and not yet handed on
    std::size_t inHand_ = 0;          // files taken to hand on
    std::size_t bytesInHand_ = 0;     // and what their folders held
    std::size_t passed_ = 0;
    // The listed folders not yet handed on, by identity, for telling a link back.
    std::unordered_multimap<FolderIdentity, Folder*, IdentityHash> walked_;
    Folder* head_ = nullptr;  // the folder the head of the walk is in
    Leftovers leftovers_;
};

}  // namespace textsearch
