// Writes a picture of the Win32 main window, frame included, after a search
// with hits, as a 24-bit BMP:
//   win32_window_screenshot OUT.bmp
#include <windows.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Unit_main.h"
#include "application.h"
#include "screen_pixels.h"
#include "test_support.h"

namespace {

using textsearch::testing::U16;

// Both char16_t and wchar_t hold 16-bit units on Windows, so the cast hands the converted text
// over as it is.
void SetText(HWND window, const std::string& text) {
    const std::u16string wide = U16(text);
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(wide.c_str()));
}

// Keeps the window painting and answering for that long. The subtraction is unsigned, so the wait
// also comes out right when the tick count wraps round to zero.
void Pump(DWORD milliseconds) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < milliseconds) {
        textsearch::ui::ProcessPendingMessages();
        Sleep(10);
    }
}

bool WriteBmp(const std::string& path, HWND window) {
    RECT place;
    GetWindowRect(window, &place);
    const HDC screen = GetDC(nullptr);
    // The copy is made from the screen and not from the window's own device context. That brings
    // the frame in, and also whatever lies over the window, so it has to be in front by now.
    const textsearch::testing::ScreenPixels pixels =
        textsearch::testing::CapturePixels(screen, place.left, place.top, place.right - place.left,
                                           place.bottom - place.top);
    ReleaseDC(nullptr, screen);
    // 24 bits a pixel, rows bottom-up and each padded to four bytes, as a
    // BMP file keeps them.
    const DWORD rowBytes = (static_cast<DWORD>(pixels.width) * 3 + 3) & ~3u;
    // A row 5 pixels wide takes 15 bytes and is padded to 16. The padding is never written below,
    // so it keeps the zeros given here.
    std::vector<unsigned char> rows(static_cast<std::size_t>(rowBytes) * static_cast<std::size_t>(pixels.height), 0);
    for (int y = 0; y < pixels.height; ++y) {
        unsigned char* row = rows.data() + static_cast<std::size_t>(pixels.height - 1 - y) * rowBytes;
        for (int x = 0; x < pixels.width; ++x) {
            const std::uint32_t rgb = pixels.At(x, y);
            row[3 * x] = static_cast<unsigned char>(rgb);            // blue
            row[3 * x + 1] = static_cast<unsigned char>(rgb >> 8);   // green
            row[3 * x + 2] = static_cast<unsigned char>(rgb >> 16);  // red
        }
    }
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = pixels.width;
    // A positive height tells a BMP reader that the bottom row comes first, which matches the flip
    // in the loop above.
    header.biHeight = pixels.height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    // The pixels start right after the two headers, at 14 + 40 = 54 bytes.
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
    std::ofstream out(textsearch::testing::FsPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(rows.data()), static_cast<std::streamsize>(rows.size()));
    // A failed open or write leaves the stream in a failed state, and later writes do nothing, so
    // this one test covers all of them.
    return static_cast<bool>(out);
}

}  // namespace

// Ends with 2 for wrong arguments, 1 when the picture cannot be written and 0 when it is.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.bmp\n", argv[0]);
        return 2;
    }
    textsearch::ui::InitializeApplication();
    textsearch::testing::TempFolder tree;
    textsearch::testing::WriteScreenshotTree(tree);

    textsearch::ui::TForm_main window;
    textsearch::ui::Form_main = &window;
    window.Show();
    SetForegroundWindow(window.Handle);
    SetText(window.edt1, tree.path());
    SetText(window.edt3, "needle");
    SendMessageW(window.chk2, BM_CLICK, 0, 0);
    SendMessageW(window.btn1, BM_CLICK, 0, 0);
    SetFocus(window.edt1);
    Pump(500);
    if (!WriteBmp(argv[1], window.Handle)) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    // Cleared while the window still exists, as the locals are destroyed after this, the window
    // before the folder it searched.
    textsearch::ui::Form_main = nullptr;
    return 0;
}
