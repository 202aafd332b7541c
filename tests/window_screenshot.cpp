// Writes a picture of the main window after a search with hits:
//   window_screenshot OUT.png
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdio>

#include "Unit_main.h"
#include "test_support.h"

// Fills in the form and clicks its search button against a temporary folder tree, then saves the
// window, without ever entering the event loop. Exits with 2 on a wrong argument count, 1 when the
// picture cannot be saved, and 0 otherwise.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT.png\n", argv[0]);
        return 2;
    }
    QApplication application(argc, argv);
    textsearch::testing::TempFolder tree;
    textsearch::testing::WriteScreenshotTree(tree);

    textsearch::ui::TForm_main window;
    textsearch::ui::Form_main = &window;
    window.show();
    window.edt1->setText(QString::fromStdString(tree.path()));
    window.edt3->setText(QStringLiteral("needle"));
    // Case is ignored, so a file holding "NEEDLE" is a hit too.
    window.chk2->setChecked(true);
    QTest::mouseClick(window.btn1, Qt::LeftButton);
    // With no exec() running, events still queued after the click are handled here, before the
    // grab.
    QApplication::processEvents();
    // No format is passed, so save() picks it from the suffix of the name and fails on one it does
    // not know.
    if (!window.grab().save(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
