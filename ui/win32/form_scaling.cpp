/*
 * Turns the screen's density into a font height, and the measured height of that font into the
 * factor for places and sizes.
 */
#include "form_scaling.h"

namespace textsearch::ui {

namespace {

// value * numerator / denominator, rounded half away from zero (MulDiv).
int ScaledRounded(int value, int numerator, int denominator) {
    const long long product = static_cast<long long>(value) * numerator;
    // Half the denominator is added away from zero before the division truncates: with text 20
    // high, 2 becomes (40 + 8) / 16 = 3, and -2 becomes -3.
    const long long half = denominator / 2;
    return static_cast<int>(product >= 0 ? (product + half) / denominator : (product - half) / denominator);
}

}  // namespace

int FormScaling::Scale(int designValue) const {
    return ScaledRounded(designValue, textHeight, kDesignTextHeight);
}

FormScaling ScalingForScreen(int screenPixelsPerInch, int designFontHeight,
                             const std::function<int(int fontHeight)>& measure) {
    if (screenPixelsPerInch == kDesignPixelsPerInch || screenPixelsPerInch <= 0)
        return {designFontHeight, kDesignTextHeight};
    // At 120 dots per inch a height of -16 becomes -20, still negative.
    const int fontHeight = ScaledRounded(designFontHeight, screenPixelsPerInch, kDesignPixelsPerInch);
    return {fontHeight, measure(fontHeight)};
}

}  // namespace textsearch::ui
