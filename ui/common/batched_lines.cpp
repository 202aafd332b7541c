/*
 * Joins lines in batch_ and hands them on once 4096 have gathered or Flush is called; Clear also
 * drops waiting lines.
 */
#include "batched_lines.h"

namespace textsearch::ui {

void BatchedLines::Clear() {
    batch_.clear();
    lines_ = 0;
    ClearBox();
}

void BatchedLines::Append(const std::u16string& line) {
    // Tests the count, not the text, so an empty first line still gets its separator.
    if (lines_ > 0) batch_ += separator_;
    batch_ += line;
    if (++lines_ == kBatchLines) Flush();
}

void BatchedLines::Flush() {
    if (lines_ == 0) return;
    AppendToBox(batch_);
    batch_.clear();
    lines_ = 0;
}

}  // namespace textsearch::ui
