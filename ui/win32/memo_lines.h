// The search's hits as lines of a multi-line edit control (the results box),
// CR LF between them, put in a batch at a time: each append copies the
// control's text, so line by line would cost time quadratic in the hits.
#pragma once

#include <windows.h>

#include "batched_lines.h"

namespace textsearch::ui {

// Holds a window's drawing while it lives, then has it drawn whole. The
// results box is held through a search: an edit control that scrolls (as
// when its text is cleared while it shows later lines) while the search
// holds the message loop would have the system copy what stands on the
// screen above it into it, where it stays, the labels of the panel among
// it.
class PaintingHeld {
public:
    explicit PaintingHeld(HWND window);
    ~PaintingHeld();
    PaintingHeld(const PaintingHeld&) = delete;
    PaintingHeld& operator=(const PaintingHeld&) = delete;

private:
    HWND window_;
};

// The height of one row of text in the multi-line edit control `memo`, in
// its font.
int RowHeight(HWND memo);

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
