// Opening a hit of the results box from the desktop: the file in its
// default program, or its folder in the file manager with it selected.
// A hit is a path as the search lists it: the engine's text of the host's
// bytes, so a name that is not UTF-8 is opened by its very bytes.
#pragma once

#include <QString>
#include <QUrl>

namespace textsearch::ui {

// The file URL of `hit`, made absolute against the current folder as the
// search opened it, its bytes percent-encoded.
QUrl HitUrl(const QString& hit);
// The file URL of the folder that holds `hit`.
QUrl HitFolderUrl(const QString& hit);

// Asks the desktop to open `hit` with its default program
// (QDesktopServices::openUrl). Fails with EFOpenError, naming the path and
// the system's reason, when the file is not there (or cannot be looked
// at), and when the desktop has no program to hand it to.
void OpenHit(const QString& hit);

// Asks the file manager, over the session bus, to show `hit` selected in its
// folder (org.freedesktop.FileManager1.ShowItems); where none answers, the
// desktop opens the folder (QDesktopServices::openUrl). Fails at once, as
// OpenHit does, when the file is not there. Returns without waiting for
// the answer: a failure to open the folder then is shown in the error box.
void ShowHitInFolder(const QString& hit);

}  // namespace textsearch::ui
