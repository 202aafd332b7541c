/*
 * Shows failures in a modal Qt message box: FailureMessage rethrows the stored exception to pick
 * its text by type, and ShowErrorBox displays a message after ErrorBoxText has closed it with a
 * full stop where needed.
 */
#include "error_box.h"

#include <QGuiApplication>
#include <QMessageBox>

#include "textsearch/errors.h"

namespace textsearch::ui {

QString ErrorBoxText(const QString& message) {
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void ShowErrorBox(const QString& message) {
    QMessageBox box(QMessageBox::Critical, QGuiApplication::applicationDisplayName(),
                    ErrorBoxText(message), QMessageBox::Ok);
    // Blocks until the user dismisses the box, so box can live on the stack.
    box.exec();
}

QString FailureMessage(std::exception_ptr failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const Exception& e) {
        return QString::fromStdU16String(e.Message());
    } catch (const std::bad_alloc&) {
        return QString::fromStdU16String(EOutOfMemory().Message());
    } catch (const std::exception& e) {
        return QString::fromLocal8Bit(e.what());
    } catch (...) {
        return QStringLiteral("Unknown failure");
    }
}

}  // namespace textsearch::ui
