/*
 * Copies a rectangle of a device context into a 32-bit bitmap in memory and returns its pixels as
 * plain numbers; when no bitmap can be made, the result keeps its size with every pixel 0.
 */
#include "screen_pixels.h"

#include <cstring>

namespace textsearch::testing {

ScreenPixels CapturePixels(HDC source, int left, int top, int width, int height) {
    ScreenPixels pixels;
    pixels.width = width;
    pixels.height = height;
    pixels.rgb.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    const HDC memory = CreateCompatibleDC(source);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // the top row first
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(source, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr) {
        const HGDIOBJ before = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, width, height, source, left, top, SRCCOPY);
        // GDI may batch its calls, so the copy must be finished before `bits` is read directly.
        GdiFlush();
        std::memcpy(pixels.rgb.data(), bits, pixels.rgb.size() * sizeof(std::uint32_t));
        // The top byte of a BI_RGB pixel carries no colour; without it 0xFF102030 compares equal
        // to 0x00102030.
        for (std::uint32_t& pixel : pixels.rgb) pixel &= 0xFFFFFFu;
        SelectObject(memory, before);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    return pixels;
}

}  // namespace textsearch::testing
