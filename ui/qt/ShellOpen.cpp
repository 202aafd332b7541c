/*
 * Sends a bare name to the desktop's URL opener, a name with parameters to a detached process.
 */
#include "ShellOpen.h"

#include <QDesktopServices>
#include <QProcess>
#include <QUrl>

#include "textsearch/runtime.h"

namespace textsearch::ui {

bool ShellOpen(const QString& FileName, const QString& Params, int /*ShowCmd*/) {
    if (Params.isEmpty()) return QDesktopServices::openUrl(QUrl::fromUserInput(FileName));
    const std::u16string name = FileName.toStdU16String();
    const QString folder = QString::fromStdU16String(std::u16string(ExtractFilePath(name)));
    // An empty folder leaves the new process in this program's working directory.
    return QProcess::startDetached(FileName, QProcess::splitCommand(Params), folder);
}

}  // namespace textsearch::ui
