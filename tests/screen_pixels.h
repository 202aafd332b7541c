// What a Windows device context shows, read back pixel by pixel, for the
// window's tests and pictures.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

namespace textsearch::testing {

struct ScreenPixels {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> rgb;  // 0x00RRGGBB, the top row first

    std::uint32_t At(int x, int y) const {
        return rgb[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)];
    }
};

// The pixels of the rectangle at (left, top) of `source`.
ScreenPixels CapturePixels(HDC source, int left, int top, int width, int height);

}  // namespace textsearch::testing
