// The results box's side of a search: hits arrive one at a time and go into
// the box a batch at a time, since every append to a text control lays it out
// anew (a Win32 edit control copies its whole text), and the box is not
// painted during the search anyway.
#pragma once

#include <string>
#include <string_view>

#include "textsearch/search.h"

namespace textsearch::ui {

class BatchedLines : public TResultLines {
public:
    // `separator` goes between two lines within a batch.
    explicit BatchedLines(std::u16string_view separator) : separator_(separator) {}

    void Clear() override;
    void Append(const std::u16string& line) override;
    // Puts the lines not yet in the box into it; call when the search ends.
    void Flush();

protected:
    // Empties the box.
    virtual void ClearBox() = 0;
    // Adds `lines` (joined by the separator) as the box's last lines.
    virtual void AppendToBox(const std::u16string& lines) = 0;

private:
    static constexpr int kBatchLines = 4096;
    std::u16string separator_;
    std::u16string batch_;
    int lines_ = 0;
};

}  // namespace textsearch::ui
