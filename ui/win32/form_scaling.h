// The component library's rule for a form designed at 96 dots per inch with
// a font whose text measures 16 pixels: on another screen the font's height
// is scaled by the screen's dots per inch over 96, the font is measured, and
// when it then measures other than 16 pixels, every place and size scales
// by the measured height over 16.
#pragma once

#include <functional>

namespace textsearch::ui {

inline constexpr int kDesignPixelsPerInch = 96;
inline constexpr int kDesignTextHeight = 16;

struct FormScaling {
    int fontHeight;  // the Win32 height of the form's font: negative, in pixels
    int textHeight;  // what the font measures on the screen
    // A design place or size on the screen, rounded to the nearest pixel.
    int Scale(int designValue) const;
};

// `measure` gives the text height of the form's font at a given Win32
// height; it is asked only on a screen that is not of the design's density.
FormScaling ScalingForScreen(int screenPixelsPerInch, int designFontHeight,
                             const std::function<int(int fontHeight)>& measure);

}  // namespace textsearch::ui
