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

// Decides the file at `path` into `answer` (its hit, or its failure): an
// EOutOfMemory failure is marked to be tried again, with what that needs.
// Never fails.
void DecideFile(TextMatcher& matcher, const std::u16string& path, EntryKind known,
                const std::shared_ptr<const SharedFolder>& folder, WalkTree::Answer& answer);

class AnswerDelivery {
public:
    // `hits` and `problems` (when not null) as the Search's.
    AnswerDelivery(TResultLines& hits, TSearchProblems* problems) : hits_(hits), problems_(problems) {}

    // Hands `delivery` on; a TryAgain is first decided again with `matcher`.
    // A sink that fails loses that one item only, as the walk alone does.
    void HandOn(WalkTree::Delivery& delivery, TextMatcher& matcher);

    // The files handed on as failures since the count was last reset.
    std::int32_t FilesFailed() const { return filesFailed_; }
    void ResetCount() { filesFailed_ = 0; }

private:
    TResultLines& hits_;
    TSearchProblems* problems_;
    std::int32_t filesFailed_ = 0;
};

}  // namespace textsearch
