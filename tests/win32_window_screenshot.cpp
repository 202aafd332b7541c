// Writes a picture of the Win32 main window, frame included, after a search
// with hits, as a 24-bit BMP:
//   win32_window_screenshot OUT.bmp
#include <windows.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "Unit_main.h"
#include "application.h"
#include "test_support.h"

namespace {

using textsearch::testing::U16;

void SetText(HWND window, const std::string& text) {
    const std::u16string wide = U16(text);
    SetWindowTextW(window, reinterpret_cast<const wchar_t*>(wide.c_str()));
}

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
    const int width = place.right - place.left, height = place.bottom - place.top;
    const HDC screen = GetDC(nullptr);
    const HDC memory = CreateCompatibleDC(screen);
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height;  // rows bottom-up, as a BMP file keeps them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ before = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, screen, place.left, place.top, SRCCOPY);
    GdiFlush();
    const DWORD rowBytes = (static_cast<DWORD>(width) * 3 + 3) & ~3u;
    const DWORD pixelBytes = rowBytes * static_cast<DWORD>(height);
    BITMAPFILEHEADER file{};
    file.bfType = 0x4D42;  // "BM"
    file.bfOffBits = sizeof(BITMAPFILEHEADER) + sizeof(BITMAPINFOHEADER);
    file.bfSize = file.bfOffBits + pixelBytes;
    std::ofstream out(textsearch::testing::FsPath(path), std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&info.bmiHeader), sizeof(info.bmiHeader));
    out.write(static_cast<const char*>(bits), pixelBytes);
    SelectObject(memory, before);
    DeleteObject(bitmap);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return static_cast<bool>(out);
}

}  // namespace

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
    textsearch::ui::Form_main = nullptr;
    return 0;
}
