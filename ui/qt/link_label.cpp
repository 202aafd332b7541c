/*
 * Turns a left-button release inside the label into clicked; other releases go on to QLabel.
 */
#include "link_label.h"

#include <QMouseEvent>

namespace textsearch::ui {

void TLinkLabel::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
        event->accept();
        click();
        return;
    }
    QLabel::mouseReleaseEvent(event);
}

}  // namespace textsearch::ui
