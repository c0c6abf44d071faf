#pragma once

#include "ExiftoolConfigFile.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFuture>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QThread>

#include <gtest/gtest.h>

#include <stdexcept>

namespace exiftool_test {

inline const QString systemExiftool = QStringLiteral("/usr/bin/exiftool");

// Waits, with a limit, for a future while the event loop runs; throws when
// the limit passes, so a hung bridge fails the test instead of blocking it.
template <typename T>
void waitFor(const QFuture<T>& future, int milliseconds = 60000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!future.isFinished()) {
        if (deadline.hasExpired())
            throw std::runtime_error("the future did not finish in time");
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(1);
    }
}

template <typename T>
T await(QFuture<T> future, int milliseconds = 60000)
{
    waitFor(future, milliseconds);
    return future.result();
}

inline void await(QFuture<void> future, int milliseconds = 60000)
{
    waitFor(future, milliseconds);
    future.waitForFinished();
}

// A small real image in the format the suffix names.
inline void makeImage(const QString& path)
{
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::darkCyan);
    if (!image.save(path))
        throw std::runtime_error("the test image could not be written");
}

inline void writeJson(const QString& path, const QJsonArray& objects)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the exchange file could not be written");
    file.write(QJsonDocument(objects).toJson());
}

// Reads one tag with a separate exiftool run (with the application's
// configuration, so that the tags it defines are known).
inline QString readTag(const QString& file, const QString& tag)
{
    QProcess process;
    process.start(systemExiftool, {QStringLiteral("-config"), ExiftoolConfigFile::path(),
                                   QStringLiteral("-s3"), QStringLiteral("-") + tag, file});
    if (!process.waitForFinished(60000))
        throw std::runtime_error("exiftool did not finish in time");
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

// Writes a file, optionally executable, and returns its path.
inline QString writeFile(const QString& path, const QByteArray& contents, bool executable = false)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw std::runtime_error("the file could not be written");
    file.write(contents);
    file.close();
    if (executable)
        file.setPermissions(file.permissions() | QFile::ExeOwner | QFile::ExeUser);
    return path;
}

} // namespace exiftool_test
