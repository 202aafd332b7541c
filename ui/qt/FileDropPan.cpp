#include "FileDropPan.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "error_box.h"

namespace textsearch::ui {

namespace {

// Only drags that carry a list of local files or folders, and nothing else,
// are taken. An empty list is taken too: its drop reaches the handler with no
// paths, which reports that as a failure.
bool CarriesLocalFiles(const QMimeData* data) {
    if (data == nullptr || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile()) return false;
    }
    return true;
}

}  // namespace

TAIFileDropPan::TAIFileDropPan(QWidget* AOwner) : QFrame(AOwner) {
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
    WriteAcceptFile(true);
}

void TAIFileDropPan::WriteAcceptFile(bool value) {
    FAcceptFile = value;
    setAcceptDrops(value);
}

void TAIFileDropPan::dragEnterEvent(QDragEnterEvent* event) {
    if (CarriesLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TAIFileDropPan::dragMoveEvent(QDragMoveEvent* event) {
    if (CarriesLocalFiles(event->mimeData())) event->acceptProposedAction();
}

void TAIFileDropPan::dropEvent(QDropEvent* event) {
    FileList.clear();
    if (const QMimeData* data = event->mimeData(); data != nullptr) {
        for (const QUrl& url : data->urls()) {
            if (url.isLocalFile()) FileList.append(QDir::toNativeSeparators(url.toLocalFile()));
        }
    }
    event->acceptProposedAction();
    if (FDragFileEvent) RunHandler([&] { FDragFileEvent(this, FileList); });
}

}  // namespace textsearch::ui
