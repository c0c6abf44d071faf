/*
 * Asks the desktop's file manager over D-Bus to show the given items, and opens their folders
 * instead if there is no session bus or the call fails. The call does not wait for an answer, so
 * the fallback may run after showItems has returned.
 */
#include "FileManagerReveal.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QFileInfo>
#include <QUrl>

namespace {

const QString service = QStringLiteral("org.freedesktop.FileManager1");

void openFolders(const QStringList& paths)
{
    for (const QString& folder : FileManagerReveal::folders(paths))
        QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace

// Keeps the order of first appearance and drops repeats: /a/1.jpg, /a/2.jpg and /b/3.jpg give /a
// and /b, so each folder is opened once.
QStringList FileManagerReveal::folders(const QStringList& paths)
{
    QStringList result;
    for (const QString& path : paths) {
        const QString folder = QFileInfo(path).absolutePath();
        if (!result.contains(folder))
            result.append(folder);
    }
    return result;
}

void FileManagerReveal::showItems(const QStringList& paths)
{
    if (paths.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The service may also be started on demand; asking whether it is
    // activatable would block, so a call that fails falls back instead.
    if (!bus.isConnected()) {
        openFolders(paths);
        return;
    }
    QStringList uris;
    for (const QString& path : paths)
        uris.append(QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded));
    QDBusMessage call = QDBusMessage::createMethodCall(
        service, QStringLiteral("/org/freedesktop/FileManager1"), service, QStringLiteral("ShowItems"));
    // ShowItems takes two arguments, the URIs and a startup id, so both are sent.
    call << uris << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), qApp);
    // The paths are captured by copy because the reply arrives after the caller's list may be
    // gone.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, paths]() {
        watcher->deleteLater();
        if (watcher->isError())
            openFolders(paths);
    });
}
