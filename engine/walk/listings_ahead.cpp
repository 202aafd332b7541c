#include "walk/listings_ahead.h"

#include <algorithm>
#include <new>
#include <utility>

#include "io/open_folders.h"
#include "textsearch/host_path.h"

namespace textsearch {

namespace {

std::u16string SubfolderText(std::u16string_view folderText, std::u16string_view name) {
    std::u16string text;
    text.reserve(folderText.size() + name.size() + 1);
    text += folderText;
    text += name;
    text += kPathSeparator;
    return text;
}

}  // namespace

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

void ListingsAhead::AnnounceLocked(const std::u16string& folderText,
                                   const std::vector<std::u16string>& subfolderNames) {
    // The first subfolder is met first, so it goes last, where ReadOne takes.
    for (auto name = subfolderNames.rbegin(); name != subfolderNames.rend(); ++name) {
        std::u16string text = SubfolderText(folderText, *name);
        // A folder too deep to open by its path is read by the walk alone.
        if (!OpenFolders::OpensByPath(text)) continue;
        const auto [slot, added] = slots_.try_emplace(text);
        if (!added) continue;
        try {
            next_.push_back(std::move(text));
        } catch (...) {
            slots_.erase(slot);
            throw;
        }
        ++waiting_;
    }
}

void ListingsAhead::Begin() { begun_.store(true, std::memory_order_relaxed); }

void ListingsAhead::Announce(std::u16string_view folderText, const std::vector<std::u16string>& subfolderNames) {
    if (subfolderNames.empty() || !Begun()) return;
    std::size_t arrived;
    try {
        const std::lock_guard lock(mutex_);
        AnnounceLocked(std::u16string(folderText), subfolderNames);
        arrived = Startable();
    } catch (const std::bad_alloc&) {
        return;  // what is not announced, the walk reads itself
    }
    if (arrived > 0) workArrived_(arrived);
}

void ListingsAhead::Forget(std::map<std::u16string, Slot, std::less<>>::iterator slot) {
    if (slot->second.state == State::Waiting) {
        --waiting_;
    } else {
        --held_;
        heldBytes_ -= slot->second.bytes;
    }
    slots_.erase(slot);
    // The texts left behind name no slot any more.
    if (waiting_ == 0) next_.clear();
}

ReadAheadListing ListingsAhead::Take(std::u16string_view folderText) {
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
        taken = std::move(slot->second.listing);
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
        if (slots_.empty()) return;
        // Every text under the folder starts with the folder's own text.
        auto slot = slots_.lower_bound(folderText);
        while (slot != slots_.end() && std::u16string_view(slot->first).starts_with(folderText)) {
            // A slot being read is dropped by its reader, when it ends.
            if (slot->second.state == State::Reading) {
                slot->second.passed = true;
                ++slot;
                continue;
            }
            auto gone = slot++;
            Forget(gone);
        }
        arrived = Startable();
    }
    if (arrived > 0) workArrived_(arrived);
}

bool ListingsAhead::ReadOne() {
    std::u16string folderText;
    {
        const std::lock_guard lock(mutex_);
        if (Startable() == 0) return false;
        // A waiting slot's text is in `next_`, behind any that name none.
        for (;;) {
            folderText = std::move(next_.back());
            next_.pop_back();
            const auto slot = slots_.find(folderText);
            if (slot != slots_.end() && slot->second.state == State::Waiting) {
                slot->second.state = State::Reading;
                --waiting_;
                ++held_;
                if (waiting_ == 0) next_.clear();
                break;
            }
        }
    }
    std::vector<std::u16string> subfolderNames;
    std::size_t bytes = 0;
    ReadAheadListing listing;
    try {
        listing = ReadListingAhead(folderText, subfolderNames, bytes);
    } catch (const std::bad_alloc&) {
        // Left null: the walk reads the folder itself.
    }
    std::size_t arrived;
    {
        const std::lock_guard lock(mutex_);
        const auto slot = slots_.find(folderText);
        // Passed while it was read: nothing under that folder is needed.
        const bool passed = slot->second.passed;
        if (listing == nullptr || passed) {
            Forget(slot);
        } else {
            slot->second.state = State::Ready;
            slot->second.listing = std::move(listing);
            slot->second.bytes = bytes;
            heldBytes_ += bytes;
            try {
                AnnounceLocked(folderText, subfolderNames);
            } catch (const std::bad_alloc&) {
                // What is not announced, the walk reads itself.
            }
        }
        arrived = Startable();
    }
    readingEnded_.notify_all();
    if (arrived > 0) workArrived_(arrived);
    return true;
}

}  // namespace textsearch
