// A file's answer in a search on several threads, and the handing on of the
// answers in walk order to the search's hits and problems, on the caller's
// thread. What memory running out on a busy thread made a failure is
// decided once more there, with the caller's matcher, before the file is
// told as lost.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "match/text_match.h"
#include "search/walk_tree.h"
#include "textsearch/search.h"

namespace textsearch {

// Decides the file at `path` into `decision` (its hit, or its failure): an
// EOutOfMemory failure is marked to be tried again instead. Never fails.
// With `letGo` (the only holder of `folder`), the folder is let go of once
// the file's entry is open (see ReadOnlyFile).
void DecideFile(TextMatcher& matcher, const std::u16string& path, EntryKind known,
                const std::shared_ptr<const SharedFolder>& folder, WalkTree::Decision& decision,
                std::shared_ptr<const SharedFolder>* letGo = nullptr);

class AnswerDelivery {
public:
    // `hits` and `problems` (when not null) as the Search's; `outOfMemory`
    // is what a file that memory ran out for again is told with, made
    // beforehand, as then no memory may be left for it.
    AnswerDelivery(TResultLines& hits, TSearchProblems* problems, std::exception_ptr outOfMemory)
        : hits_(hits), problems_(problems), outOfMemory_(std::move(outOfMemory)) {}

    // Hands `delivery` on; a TryAgain is first decided again with `matcher`.
    // A sink that fails loses that one item only, as the walk alone does.
    void HandOn(WalkTree::Delivery& delivery, TextMatcher& matcher);

    // The files handed on as failures since the count was last reset.
    std::int32_t FilesFailed() const { return filesFailed_; }
    void ResetCount() { filesFailed_ = 0; }

private:
    TResultLines& hits_;
    TSearchProblems* problems_;
    const std::exception_ptr outOfMemory_;
    std::int32_t filesFailed_ = 0;
};

}  // namespace textsearch
