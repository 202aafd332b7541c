// Times the window's search as its user waits for it: the folder, filter and
// text from the command line go into the boxes, the button is pressed, and
// two times are printed from the press: when the press returns (the results
// box holds every line), and when the results box has been painted after it
// and the display has what was painted (a pixel of the box read back from the
// display server, which answers only once it has done everything asked of it
// before). Then the number of lines in the results box.
//   window_timing FOLDER EXTENSIONS TEXT
// prints "PRESS PAINTED LINES", times in seconds. Any Qt platform works; on
// a real X server (xcb) the paint is the one the user sees.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTest>
#include <cstdio>

#include "Unit_main.h"

namespace {

// Notes every paint of the widget it watches.
class PaintWatch : public QObject {
public:
    bool painted = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint) painted = true;
        return QObject::eventFilter(watched, event);
    }
};

}  // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 4) {
        std::fprintf(stderr, "usage: window_timing FOLDER EXTENSIONS TEXT\n");
        return 2;
    }
    textsearch::ui::TForm_main window;
    textsearch::ui::Form_main = &window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::fprintf(stderr, "window_timing: the window was never shown\n");
        return 1;
    }
    window.edt1->setText(QString::fromLocal8Bit(argv[1]));
    window.edt2->setText(QString::fromLocal8Bit(argv[2]));
    window.edt3->setText(QString::fromLocal8Bit(argv[3]));
    QWidget* box = window.mmo1->viewport();
    PaintWatch watch;
    box->installEventFilter(&watch);
    QApplication::processEvents();

    QElapsedTimer timer;
    timer.start();
    QTest::mouseClick(window.btn1, Qt::LeftButton);
    const double pressed = static_cast<double>(timer.nsecsElapsed()) / 1e9;
    // The paint that shows the results comes from the event loop, after the
    // press; a minute without one is a fault, not a figure.
    watch.painted = false;
    while (!watch.painted && timer.elapsed() < 60000) QApplication::processEvents(QEventLoop::AllEvents, 50);
    if (!watch.painted) {
        std::fprintf(stderr, "window_timing: the results box was not painted after the press\n");
        return 1;
    }
    const QPoint corner = box->mapTo(&window, QPoint(0, 0));
    window.screen()->grabWindow(window.winId(), corner.x(), corner.y(), 1, 1);
    const double painted = static_cast<double>(timer.nsecsElapsed()) / 1e9;

    std::printf("%.3f %.3f %lld\n", pressed, painted, static_cast<long long>(window.mmo1->lineCount()));
    textsearch::ui::Form_main = nullptr;
    return 0;
}
