// The program block on Windows: the application, its one window, the
// message loop until the window is closed.
#include <windows.h>

#include "Unit_main.h"
#include "application.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    using namespace textsearch::ui;
    InitializeApplication();
    RunHandler([] {
        TForm_main window;
        Form_main = &window;
        window.Show();
        RunMessageLoop(window.Handle);
        Form_main = nullptr;
    });
    return 0;
}
