/*
 * Gives the updater tests private settings and a feed to check against. A test describes each
 * release as a FeedRelease; publish() writes them into one RSS document with feedDocument() and
 * sets both the document and the payloads as replies of the loopback server. Digest and length in
 * the feed come from the payload unless the test overrides them, which is how a mismatch is
 * staged. useTemporarySettings() has to run before the first setting is read.
 */
#pragma once

#include "AppcastItem.h"
#include "LoopbackHttpServer.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

// Settings in a private folder for the whole test process: QSettings reads
// the folder once, so this runs before anything reads a setting.
inline void useTemporarySettings()
{
    // Static, so the folder stays until the process ends and a second call reuses it.
    static QTemporaryDir folder;
    // QSettings looks under this folder for its files on Unix systems. The two names set next are
    // what a QSettings built without arguments uses to find its own file there.
    qputenv("XDG_CONFIG_HOME", folder.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepUpdaterTests"));
    QCoreApplication::setApplicationName(QStringLiteral("UpdaterTests"));
    QSettings().clear();
}

// One feed item; `payload` is what its download serves.
struct FeedRelease
{
    FeedRelease(QString version_, QString shortVersion_, QString downloadPath_, QByteArray payload_)
        : version(std::move(version_))
        , shortVersion(std::move(shortVersion_))
        , downloadPath(std::move(downloadPath_))
        , payload(std::move(payload_))
    {
    }

    QString version;
    QString shortVersion;
    QString downloadPath;
    QByteArray payload;
    QString notes = QStringLiteral("Fixes and improvements.");
    QString link;
    // Published in place of the payload's own digest when set.
    QByteArray publishedSha256;
    // Any negative number means the payload's real size. Zero counts as a length of its own and is
    // published as such.
    qint64 publishedLength = -1;
};

// The server is needed for its address, since each enclosure carries a full URL. Text is inserted
// without escaping, so versions and links must already be valid in XML and the notes must not
// contain the end mark of a CDATA section.
inline QByteArray feedDocument(const LoopbackHttpServer& server, const QList<FeedRelease>& releases)
{
    QByteArray document = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<rss version=\"2.0\"><channel>"
                          "<title>Rollkeep</title>\n";
    for (const FeedRelease& release : releases) {
        const QByteArray digest = release.publishedSha256.isEmpty()
            ? QCryptographicHash::hash(release.payload, QCryptographicHash::Sha256).toHex()
            : release.publishedSha256;
        // For the payload "payload" the feed says 7; with publishedLength set to 400 it says 400,
        // while the server still sends 7 bytes.
        const qint64 length = release.publishedLength >= 0 ? release.publishedLength : release.payload.size();
        document += "<item><title>Rollkeep " + release.shortVersion.toUtf8() + "</title>";
        document += "<version>" + release.version.toUtf8() + "</version>";
        document += "<shortVersionString>" + release.shortVersion.toUtf8() + "</shortVersionString>";
        document += "<description><![CDATA[" + release.notes.toUtf8() + "]]></description>";
        if (!release.link.isEmpty())
            document += "<link>" + release.link.toUtf8() + "</link>";
        document += "<enclosure url=\"" + server.url(release.downloadPath).toEncoded() + "\" length=\""
            + QByteArray::number(length) + "\" type=\"application/octet-stream\" sha256=\"" + digest + "\"/>";
        document += "</item>\n";
    }
    return document + "</channel></rss>\n";
}

// Serves the feed at `feedPath` and each release's payload at its download path.
inline void publish(
    LoopbackHttpServer& server, const QByteArray& feedPath, const QList<FeedRelease>& releases)
{
    // Publishing again at the same path replaces the earlier feed, so a test can bring out a newer
    // version halfway through.
    server.respond(
        feedPath, { 200, feedDocument(server, releases), { { "Content-Type", "application/rss+xml" } } });
    for (const FeedRelease& release : releases)
        server.respond(release.downloadPath.toUtf8(), { 200, release.payload, {} });
}
