/*
 * Turns a hit into an absolute byte path, checks it with stat, then hands a percent-encoded URL to
 * the desktop or the session bus. Paths stay bytes from HostPath on, so no name is changed by a
 * text conversion on the way. ShowHitInFolder works in two stages: a missing file throws to its
 * caller, while the fallback runs later from the reply, where that caller has already returned.
 */
#include "open_hit.h"

#include <sys/stat.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QStringList>
#include <cerrno>
#include <filesystem>
#include <string>

#include "error_box.h"
#include "textsearch/errors.h"
#include "textsearch/host_path.h"
#include "textsearch/system_error_text.h"

namespace textsearch::ui {

namespace {

// The hit's whole path as the host's bytes.
std::string HostPath(const QString& hit) {
    std::string path = HostBytesFromText(hit.toStdU16String());
    // With the current folder /home/u, docs/a.txt becomes /home/u/docs/a.txt; the program that
    // receives the URL may run in another folder.
    if (!path.starts_with('/')) path = std::filesystem::current_path().native() + '/' + path;
    return path;
}

QUrl FileUrl(const std::string& path) {
    const QByteArray bytes(path.data(), static_cast<qsizetype>(path.size()));
    // A byte FF becomes %FF, and '#' or '?' in a name cannot be read as URL syntax; '/' is left
    // alone to keep the folders apart.
    return QUrl::fromEncoded("file://" + bytes.toPercentEncoding("/"), QUrl::StrictMode);
}

// Keeps the last slash: /a/b.txt gives /a/, and /b.txt gives /.
std::string FolderOf(const std::string& path) { return path.substr(0, path.rfind('/') + 1); }

EFOpenError CannotOpen(const std::string& path, std::u16string_view reason) {
    return EFOpenError(TextFromHostBytes(path), reason);
}

void RequireExists(const std::string& path) {
    struct stat status {};
    if (stat(path.c_str(), &status) != 0) throw CannotOpen(path, SystemErrorText(errno));
}

void OpenOnDesktop(const std::string& path, const QUrl& url) {
    if (!QDesktopServices::openUrl(url)) throw CannotOpen(path, u"The desktop has no program to open it");
}

}  // namespace

QUrl HitUrl(const QString& hit) { return FileUrl(HostPath(hit)); }

QUrl HitFolderUrl(const QString& hit) { return FileUrl(FolderOf(HostPath(hit))); }

void OpenHit(const QString& hit) {
    const std::string path = HostPath(hit);
    RequireExists(path);
    OpenOnDesktop(path, FileUrl(path));
}

void ShowHitInFolder(const QString& hit) {
    const std::string path = HostPath(hit);
    RequireExists(path);
    QDBusMessage showItems = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
        QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
    showItems << QStringList{QString::fromLatin1(FileUrl(path).toEncoded())} << QString();
    // Asked without waiting: a file manager the bus has to start first may
    // take seconds, and the window would not answer meanwhile.
    auto* answer = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(showItems),
                                               QCoreApplication::instance());
    // The path is captured by value because this function has returned by the time the reply
    // comes.
    QObject::connect(answer, &QDBusPendingCallWatcher::finished, [path](QDBusPendingCallWatcher* call) {
        call->deleteLater();
        // No file manager on the bus, none that shows items, or no bus.
        if (call->isError()) RunHandler([&] { OpenOnDesktop(path, FileUrl(FolderOf(path))); });
    });
}

}  // namespace textsearch::ui
