#include "walk/listings_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

#include "io/open_folders.h"
#include "textsearch/host_path.h"

namespace textsearch {

ListingsAhead::ListingsAhead(std::function<void(std::size_t)> workArrived, std::size_t mostListings, std::size_t mostBytes)
    : workArrived_(std::move(workArrived)),
      mostListings_(mostListings > 0 ? mostListings : 1),
      mostBytes_(mostBytes) {}

ListingsAhead::~ListingsAhead() = default;

std::size_t ListingsAhead::Startable() const {
    // One listing may always be ahead, however large.
    if (held_ > 0 && heldBytes_ >= mostBytes_) return 0;
    return std::min(waiting_, mostListings_ - std::min(held_, mostListings_));
}

bool ListingsAhead::HasWaiting() const {
    if (!Begun()) return false;
    const std::lock_guard lock(mutex_);
    return Startable() > 0;
}

bool ListingsAhead::Holds(std::u16string_view folderText) const {
    if (!Begun()) return false;
    const std::lock_guard lock(mutex_);
    return slots_.find(folderText) != slots_.end();
}

std::size_t ListingsAhead::Used() const {
    const std::lock_guard lock(mutex_);
    return used_;
}

void ListingsAhead::DropGroup(Groups::iterator group) {
    waiting_ -= group->second.left;
    // Mostly the nearest, at the back.
    nearest_.erase(std::find(nearest_.rbegin(), nearest_.rend(), group).base() - 1);
    groups_.erase(group);
}

void ListingsAhead::AnnounceLocked(std::u16string folderText, std::shared_ptr<const Subfolders> subfolders) {
    // What was announced for the folder before came from a listing that the
    // walk did not take: this one replaces it.
    if (const auto old = groups_.find(folderText); old != groups_.end()) DropGroup(old);
    const std::size_t count = subfolders->Count();
    if (count == 0) return;
    if (nearest_.size() == nearest_.capacity()) nearest_.reserve(2 * nearest_.size() + 16);
    const auto group = groups_.try_emplace(std::move(folderText), Group{std::move(subfolders), 0, count}).first;
    nearest_.push_back(group);  // within the room reserved
    waiting_ += count;
}

void ListingsAhead::Begin() { begun_.store(true, std::memory_order_relaxed); }

void ListingsAhead::Announce(std::u16string_view folderText, std::shared_ptr<const Subfolders> subfolders) {
    if (!Begun()) return;
    std::size_t arrived;
    try {
        const std::lock_guard lock(mutex_);
        AnnounceLocked(std::u16string(folderText), std::move(subfolders));
        arrived = Startable();
    } catch (const std::bad_alloc&) {
        return;  // what is not announced, the walk reads itself
    }
    if (arrived > 0) workArrived_(arrived);
}

void ListingsAhead::Forget(std::map<std::u16string, Slot, std::less<>>::iterator slot) {
    if (slot->second.state == State::Ready) heldBytes_ -= slot->second.bytes;
    --held_;
    slots_.erase(slot);
}

ReadAheadListing ListingsAhead::Take(std::u16string_view folderText, const FolderState& now) {
    ReadAheadListing taken;
    // Only the walk announces, and only once begun: before, nothing is held.
    if (!Begun()) return taken;
    std::size_t arrived;
    {
        std::unique_lock lock(mutex_);
        auto slot = slots_.find(folderText);
        if (slot == slots_.end()) return taken;
        if (slot->second.state == State::Reading) {
            readingEnded_.wait(lock, [&] {
                slot = slots_.find(folderText);
                return slot == slots_.end() || slot->second.state != State::Reading;
            });
            if (slot == slots_.end()) return taken;  // it could not be read
        }
        if (StillCurrent(StateBeforeReading(*slot->second.listing), now)) {
            taken = std::move(slot->second.listing);
            ++used_;
        } else if (const auto group = groups_.find(folderText); group != groups_.end()) {
            // Announced from a listing the walk does not take: the walk's own
            // announces them again, and the two are not held at once.
            DropGroup(group);
        }
        Forget(slot);
        arrived = Startable();
    }
    if (arrived > 0) workArrived_(arrived);
    return taken;
}

void ListingsAhead::Passed(std::u16string_view folderText) {
    if (!Begun()) return;  // nothing is held
    std::size_t arrived;
    {
        const std::lock_guard lock(mutex_);
        if (slots_.empty() && groups_.empty()) return;
        // Every text under the folder starts with the folder's own text.
        const auto under = [folderText](const std::u16string& text) {
            return std::u16string_view(text).starts_with(folderText);
        };
        auto slot = slots_.lower_bound(folderText);
        while (slot != slots_.end() && under(slot->first)) {
            // A slot being read is dropped by its reader, when it ends.
            if (slot->second.state == State::Reading) {
                slot->second.passed = true;
                ++slot;
                continue;
            }
            auto gone = slot++;
            Forget(gone);
        }
        const auto first = groups_.lower_bound(folderText);
        auto last = first;
        while (last != groups_.end() && under(last->first)) {
            waiting_ -= last->second.left;
            ++last;
        }
        if (first != last) {
            std::erase_if(nearest_, [&under](Groups::iterator group) { return under(group->first); });
            groups_.erase(first, last);
        }
        arrived = Startable();
    }
    if (arrived > 0) workArrived_(arrived);
}

std::u16string ListingsAhead::StartNearest() {
    std::u16string name;
    while (waiting_ > 0) {
        const Groups::iterator group = nearest_.back();
        Group& subfolders = group->second;
        name.clear();
        const bool found = subfolders.subfolders->Next(subfolders.at, name);
        if (found) {
            --subfolders.left;
            --waiting_;
        }
        std::u16string text;
        if (found) {
            text.reserve(group->first.size() + name.size() + 1);
            text += group->first;
            text += name;
            text += kPathSeparator;
        }
        if (!found || subfolders.left == 0) DropGroup(group);
        // A folder too deep to open by its path is read by the walk alone,
        // and one announced twice is read once.
        if (!found || !OpenFolders::OpensByPath(text)) continue;
        const auto [slot, added] = slots_.try_emplace(text);
        if (!added) continue;
        ++held_;
        return text;
    }
    return {};
}

bool ListingsAhead::ReadOne() {
    std::u16string folderText;
    {
        const std::lock_guard lock(mutex_);
        if (Startable() == 0) return false;
        try {
            folderText = StartNearest();
        } catch (const std::bad_alloc&) {
            return false;  // what is not read ahead, the walk reads itself
        }
        if (folderText.empty()) return false;
    }
    std::size_t bytes = 0;
    ReadAheadListing listing;
    try {
        listing = ReadListingAhead(folderText, bytes);
    } catch (const std::bad_alloc&) {
        // Left null: the walk reads the folder itself.
    }
    std::size_t arrived;
    {
        const std::lock_guard lock(mutex_);
        const auto slot = slots_.find(folderText);
        // Passed while it was read: nothing under that folder is needed.
        if (listing == nullptr || slot->second.passed) {
            Forget(slot);
        } else {
            slot->second.state = State::Ready;
            slot->second.bytes = bytes;
            heldBytes_ += bytes;
            try {
                AnnounceLocked(folderText, SubfoldersOf(*listing));
            } catch (const std::bad_alloc&) {
                // What is not announced, the walk reads itself.
            }
            slot->second.listing = std::move(listing);
        }
        arrived = Startable();
    }
    readingEnded_.notify_all();
    if (arrived > 0) workArrived_(arrived);
    return true;
}

}  // namespace textsearch
