// A label that stands for a link: a click with the left button on it, or the
// press action assistive technology offers, says `clicked`. It stays out of
// the tab order, as a label does.
#pragma once

#include <QLabel>

namespace textsearch::ui {

class TLinkLabel : public QLabel {
    Q_OBJECT

public:
    explicit TLinkLabel(QWidget* parent = nullptr) : QLabel(parent) {}

    // As a click does.
    void click() { emit clicked(); }

signals:
    void clicked();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace textsearch::ui
