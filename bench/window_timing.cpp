// Times the window's search itself: the folder, filter and text from the
// command line go into the boxes, the button is pressed, and the time until
// the press returns is printed with the number of lines in the results box.
//   window_timing FOLDER EXTENSIONS TEXT      (QT_QPA_PLATFORM=offscreen works)
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <cstdio>

#include "Unit_main.h"

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_timing FOLDER EXTENSIONS TEXT\n");
        return 2;
    }
    textsearch::ui::TForm_main window;
    textsearch::ui::Form_main = &window;
    window.show();
    window.edt1->setText(QString::fromLocal8Bit(argv[1]));
    window.edt2->setText(QString::fromLocal8Bit(argv[2]));
    window.edt3->setText(QString::fromLocal8Bit(argv[3]));
    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.btn1, Qt::LeftButton);
    const double seconds = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    std::printf("%.3f s %d lines\n", seconds, window.mmo1->document()->blockCount() - (window.mmo1->toPlainText().isEmpty() ? 1 : 0));
    textsearch::ui::Form_main = nullptr;
    return 0;
}
