// The main window: the inputs on the drop panel, the search command, the
// results box and the link to the maker's page.
#pragma once

#include <QStringList>
#include <QWidget>

#include "ui_Unit_main.h"

namespace textsearch::ui {

class TForm_main : public QWidget, public Ui::TForm_main {
    Q_OBJECT

public:
    explicit TForm_main(QWidget* parent = nullptr);

    // Puts the first dropped path into the folder box; fails with
    // EStringListError when the drop brought none.
    void dp1DragFile(QObject* Sender, const QStringList& FileList);
    // One search with the boxes' texts and ticks; the hits fill mmo1.
    void btn1Click(QObject* Sender);
    // Opens the maker's home page.
    void lbl5Click(QObject* Sender);
};

// The one main window.
extern TForm_main* Form_main;

}  // namespace textsearch::ui
