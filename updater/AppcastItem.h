#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

// One release as the update feed describes it.
struct AppcastItem
{
    QString title;
    // The build number, compared with the application's own.
    QString version;
    // The version shown to people; the build number when the feed gives none.
    QString shortVersion;
    // Plain text or HTML.
    QString releaseNotes;
    // The release's web page, if the feed names one.
    QUrl link;
    QUrl downloadURL;
    qint64 length = 0;
    // The SHA-256 of the download, 32 bytes.
    QByteArray sha256;

    // The page a person downloads the release from: the release's page, else
    // the download itself.
    QUrl downloadPage() const { return link.isValid() && !link.isEmpty() ? link : downloadURL; }
    QString displayVersion() const { return shortVersion.isEmpty() ? version : shortVersion; }

    friend bool operator==(const AppcastItem&, const AppcastItem&) = default;
};
