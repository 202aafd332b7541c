// The program block: the application, its one window, the event loop.
#include <QApplication>
#include <QIcon>

#include "Unit_main.h"
#include "textsearch/process_limits.h"
#include "textsearch/version.h"

int main(int argc, char** argv) {
    textsearch::RaiseOpenFileLimit();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("岚舟软件工作室"));
    QApplication::setApplicationVersion(QString::fromLatin1(textsearch::kVersion));
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/textsearch.svg")));

    // A QWidget needs a live QApplication, so the window is declared after it and, as a later
    // local, is destroyed before it.
    textsearch::ui::TForm_main window;
    textsearch::ui::Form_main = &window;
    window.show();
    const int code = QApplication::exec();
    // The window is a local here, so the pointer is cleared before returning destroys it.
    textsearch::ui::Form_main = nullptr;
    return code;
}
