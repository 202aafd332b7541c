/*
 * Builds the box on the stack and blocks in its own event loop until the user dismisses it.
 */
#include "error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

namespace textsearch::ui {

void ShowErrorBox(const std::u16string& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    QString::fromStdU16String(ErrorBoxText(message)), QMessageBox::Ok);
    box.exec();
}

}  // namespace textsearch::ui
