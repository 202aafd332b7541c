/*
 * Turns the outcome of matching one file into a decision, and passes finished answers to the hits
 * or the problems. DecideFile turns each exception into a field of the decision, so HandOn can run
 * it again on the caller's thread and report by the kind that results. A sink's exception ends in
 * HandOn.
 */
#include "search/answers.h"

#include <exception>
#include <new>

#include "search/runner.h"
#include "textsearch/errors.h"
#include "textsearch/system_error_text.h"

namespace textsearch {

void DecideFile(TextMatcher& matcher, const std::u16string& path, EntryKind known,
                const std::shared_ptr<const SharedFolder>& folder, WalkTree::Decision& decision,
                std::shared_ptr<const SharedFolder>* letGo) {
    try {
        decision.hit = matcher.FileContains(path, nullptr, known, folder.get(), letGo);
    } catch (const EOutOfMemory&) {
        // Only the mark is set: `failure` stays as it was, so the caller must look at `tryAgain`
        // first.
        decision.tryAgain = true;
    } catch (const std::bad_alloc&) {
        decision.tryAgain = true;
    } catch (...) {
        decision.failure = std::current_exception();
    }
}

void AnswerDelivery::HandOn(WalkTree::Delivery& delivery, TextMatcher& matcher) {
    using Kind = WalkTree::Delivery::Kind;
    if (delivery.kind == Kind::TryAgain) {
        // Workers' buffers may take the memory that one thread would still
        // find: the caller's thread tries again before the file is lost.
        WalkTree::Decision again;
        DecideFile(matcher, delivery.path, delivery.known, delivery.folder, again);
        delivery.folder.reset();
        // A second shortage is final and takes the exception made beforehand; otherwise this is
        // null unless the file failed for another reason.
        delivery.failure = again.tryAgain ? outOfMemory_ : std::move(again.failure);
        delivery.kind = delivery.failure ? Kind::FileFailed : again.hit ? Kind::Hit : Kind::TryAgain;
    }
    try {
        switch (delivery.kind) {
            case Kind::FolderFailed:
                if (problems_ != nullptr) problems_->FolderFailed(delivery.path, SystemErrorText(delivery.code));
                break;
            case Kind::FileFailed:
                // Counted before the sink is told, so a sink that throws still leaves the file
                // counted.
                ++filesFailed_;
                TellFileFailure(problems_, delivery.path, delivery.failure);
                break;
            case Kind::Hit: hits_.Append(delivery.path); break;
            case Kind::TryAgain: break;  // decided again: no hit
        }
    } catch (...) {
    }
}

}  // namespace textsearch
