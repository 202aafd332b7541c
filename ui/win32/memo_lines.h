// The search's hits as lines of a multi-line edit control (the results box),
// CR LF between them, put in a batch at a time: each append copies the
// control's text, so line by line would cost time quadratic in the hits.
#pragma once

#include <windows.h>

#include "batched_lines.h"

namespace textsearch::ui {

class TMemoLines : public BatchedLines {
public:
    explicit TMemoLines(HWND memo) : BatchedLines(u"\r\n"), memo_(memo) {}

protected:
    void ClearBox() override;
    void AppendToBox(const std::u16string& lines) override;

private:
    HWND memo_;
};

}  // namespace textsearch::ui
