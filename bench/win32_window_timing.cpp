// Times the Win32 window's search itself: the folder, filter and text from
// the command line go into the boxes, the button is pressed, and the time
// until the press returns is printed, then the time of the same search into
// a plain list of lines (the engine alone), and the lines in the results box.
// Then the results box alone: 100,000 lines put in as the window does, and a
// twentieth of them line by line.
//   win32_window_timing FOLDER EXTENSIONS TEXT
#include <windows.h>

#include <cstdio>
#include <string>

#include "Unit_main.h"
#include "application.h"
#include "memo_lines.h"
#include "wide.h"
#include "textsearch/search.h"

namespace {

double SecondsOf(void (*run)(void*), void* context) {
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    run(context);
    QueryPerformanceCounter(&end);
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: win32_window_timing FOLDER EXTENSIONS TEXT\n");
        return 2;
    }
    using namespace textsearch::ui;
    InitializeApplication();
    TForm_main window;
    Form_main = &window;
    window.Show();
    SetWindowTextW(window.edt1, argv[1]);
    SetWindowTextW(window.edt2, argv[2]);
    SetWindowTextW(window.edt3, argv[3]);
    const double pressed = SecondsOf([](void* button) { SendMessageW(static_cast<HWND>(button), BM_CLICK, 0, 0); },
                                     window.btn1);
    const std::u16string results = WindowText(window.mmo1);
    std::size_t lines = results.empty() ? 0 : 1;
    for (std::size_t at = results.find(u"\r\n"); at != std::u16string::npos; at = results.find(u"\r\n", at + 2)) ++lines;

    struct Plain {
        wchar_t** argv;
        std::size_t hits = 0;
    } plain{argv};
    const double engine = SecondsOf(
        [](void* context) {
            auto& p = *static_cast<Plain*>(context);
            textsearch::SearchSettings settings;
            settings.searchText = reinterpret_cast<const char16_t*>(p.argv[3]);
            textsearch::TLineList hits;
            textsearch::Search(settings, hits)
                .Run(reinterpret_cast<const char16_t*>(p.argv[1]), reinterpret_cast<const char16_t*>(p.argv[2]));
            p.hits = hits.lines.size();
        },
        &plain);
    std::printf("%.3f s window, %.3f s engine, %zu lines (%zu hits)\n", pressed, engine, lines, plain.hits);

    struct Box {
        HWND memo;
        std::u16string line;
        std::size_t lines;
    } box{window.mmo1, u"Z:\\work\\main\\build\\bench-hits\\folder042\\file0421.txt", 100000};
    const double batched = SecondsOf(
        [](void* context) {
            auto& b = *static_cast<Box*>(context);
            TMemoLines memo(b.memo);
            memo.Clear();
            for (std::size_t i = 0; i < b.lines; ++i) memo.Append(b.line);
            memo.Flush();
        },
        &box);
    const double oneByOne = SecondsOf(
        [](void* context) {
            auto& b = *static_cast<Box*>(context);
            SetWindowTextW(b.memo, L"");
            const std::u16string line = b.line + u"\r\n";
            for (std::size_t i = 0; i < b.lines / 20; ++i) {
                const LRESULT end = GetWindowTextLengthW(b.memo);
                SendMessageW(b.memo, EM_SETSEL, end, end);
                SendMessageW(b.memo, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(line.c_str()));
            }
        },
        &box);
    std::printf("%.3f s box alone in batches (%zu lines), %.3f s line by line (%zu lines)\n", batched, box.lines,
                oneByOne, box.lines / 20);
    Form_main = nullptr;
    return 0;
}
