#pragma once

#include "DatabaseManager.h"
#include "DatabaseQueue.h"
#include "ExiftoolConfigFile.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmRollWriter.h"
#include "ProcessEnd.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <functional>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>

using namespace Qt::Literals::StringLiterals;

// The processes `pid` started (the children of each of its threads).
inline QList<pid_t> childrenOf(pid_t pid)
{
    QList<pid_t> children;
    QDirIterator tasks(u"/proc/%1/task"_s.arg(pid), QDir::Dirs | QDir::NoDotAndDotDot);
    while (tasks.hasNext()) {
        QFile file(tasks.next() + u"/children"_s);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& child : file.readAll().split(' ')) {
            if (child.trimmed().toInt() > 0)
                children.append(child.trimmed().toInt());
        }
    }
    return children;
}

// Waits, with a limit, until the kernel shows `pid` stopped: a stop signal
// takes effect a moment after kill() returns, and meanwhile the process runs
// on.
inline bool waitUntilStopped(pid_t pid)
{
    QDeadlineTimer deadline(5000);
    do {
        QFile stat(u"/proc/%1/stat"_s.arg(pid));
        if (!stat.open(QIODevice::ReadOnly))
            return false;
        // "pid (name) state ...": the name may hold spaces, not ")".
        const QByteArray line = stat.readAll();
        const qsizetype end = line.lastIndexOf(')');
        if (end >= 0 && line.mid(end + 2, 1) == "T")
            return true;
        QThread::usleep(100);
    } while (!deadline.hasExpired());
    return false;
}

// Stops (SIGSTOP) the one exiftool that `parent` runs at a moment when it
// is in the middle of one of `scans`, so that its temporary file stays;
// gives the exiftool and sets `temp` to that file. 0 when none was caught
// while `running` held, within two minutes.
inline pid_t stopExiftoolMidFile(
    pid_t parent, const QStringList& scans, QString& temp, const std::function<bool()>& running)
{
    QDeadlineTimer deadline(120000);
    while (!deadline.hasExpired() && running()) {
        for (const QString& file : scans) {
            const QString candidate = file + u"_exiftool_tmp"_s;
            if (!QFileInfo::exists(candidate))
                continue;
            const QList<pid_t> children = childrenOf(parent);
            for (pid_t child : children) {
                ::kill(child, SIGSTOP);
                waitUntilStopped(child);
            }
            // It may have finished that file meanwhile; then try again.
            if (children.size() == 1 && QFileInfo::exists(candidate)) {
                temp = candidate;
                return children[0];
            }
            for (pid_t child : children)
                ::kill(child, SIGCONT);
        }
        QThread::usleep(200);
    }
    return 0;
}

// Makes the file look untouched for a minute, as a scan that arrived a
// while ago: a roll's write waits for scans changed a moment ago.
inline void backdate(const QString& path)
{
    const timespec ago{::time(nullptr) - 60, 0};
    const timespec times[2] = {ago, ago};
    EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0) << qPrintable(path);
}

// The date as exiftool reads it back: local time, EXIF's form.
inline QString exifDate(const QDateTime& date)
{
    return date.toLocalTime().toString(u"yyyy:MM:dd HH:mm:ss"_s);
}

inline double number(const QJsonValue& value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

// Every tag of the file as exiftool reads it, by group, as numbers.
inline QJsonObject readBack(const QString& path)
{
    QProcess exiftool;
    // The shipped configuration names the tags exiftool 12 lacks.
    exiftool.start(u"exiftool"_s, {u"-config"_s, ExiftoolConfigFile::path(), u"-j"_s, u"-n"_s, u"-G"_s, path});
    EXPECT_TRUE(exiftool.waitForFinished(30000));
    return QJsonDocument::fromJson(exiftool.readAllStandardOutput()).array().at(0).toObject();
}

// Points XDG_RUNTIME_DIR, where the exchange files go, at a folder of the
// test's own while it lives: test programs run side by side.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder() : m_previous(qgetenv("XDG_RUNTIME_DIR"))
    {
        EXPECT_TRUE(m_folder.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_folder.path()));
    }
    ~PrivateRuntimeFolder()
    {
        if (m_previous.isEmpty())
            qunsetenv("XDG_RUNTIME_DIR");
        else
            qputenv("XDG_RUNTIME_DIR", m_previous);
    }
    QString filePath(const QString& name) const { return m_folder.filePath(name); }

private:
    QTemporaryDir m_folder;
    QByteArray m_previous;
};

// A catalogue with one roll of scans made by the test: a camera, a zoom
// lens, a film stock in C-41, and the roll's date advancing.
class FilmRollWriterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        queue = std::make_unique<DatabaseQueue>(folder.filePath(u"Rollkeep.db"_s));
        DatabaseManager::prepare(*queue);
        rollID = queue->write([&](Database& db) {
            RKCamera camera;
            camera.make = u"Nikon"_s;
            camera.model = u"F3"_s;
            camera.insert(db);
            const qint64 cameraID = db.lastInsertRowId();
            RKLens lens;
            lens.make = u"Nikon"_s;
            lens.model = u"Zoom-Nikkor"_s;
            lens.minFocalLength = 35;
            lens.maxFocalLength = 105;
            lens.maxAperture = 3.5;
            lens.minAperture = 22;
            lens.insert(db);
            const qint64 lensID = db.lastInsertRowId();
            RKFilmStock stock;
            stock.manufacturer = u"Kodak"_s;
            stock.name = u"Portra"_s;
            stock.speed = 400;
            stock.colorBalance = RKFilmStock::ColorBalance::daylight;
            stock.filmProcessID = 2;
            stock.insert(db);
            FilmRoll roll;
            roll.name = u"Roll"_s;
            roll.cameraID = cameraID;
            roll.lensID = lensID;
            roll.filmStockID = db.lastInsertRowId();
            roll.captureDate = QDateTime(QDate(2023, 5, 1), QTime(14, 30, 5), Qt::LocalTime).toUTC();
            roll.dateAdvance = 60;
            roll.focalLength = 50;
            roll.aperture = 8;
            roll.shutterSpeed = 0.008;
            roll.exposureCompensation = -0.7;
            roll.insert(db);
            return db.lastInsertRowId();
        });
    }

    // A scan of the roll, a JPEG or (named .tif) a TIFF, that arrived a
    // while ago.
    QString scan(const QString& name, QSize size = QSize(64, 48))
    {
        const QString path = folder.filePath(name);
        QImage image(size, QImage::Format_RGB32);
        image.fill(Qt::darkYellow);
        EXPECT_TRUE(image.save(path, name.endsWith(u".tif"_s) ? "TIFF" : "JPEG"));
        backdate(path);
        addPhoto(path);
        return path;
    }

    void addPhoto(const QString& path)
    {
        queue->write([&](Database& db) { FilmPhoto::fromFilePath(path, rollID).insert(db); });
    }

    // The roll's date advancing, as setting its date or advance runs it.
    void advanceDates()
    {
        queue->write([&](Database& db) { FilmRoll::fetchOne(db, rollID)->advanceDates(db); });
    }

    // Every leftover of a write beside the scans.
    QStringList leftovers() const
    {
        QStringList found;
        for (const QString& name :
            QDir(folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
            if (name.contains(u"_exiftool_tmp"_s) || name.startsWith(u".rollkeep-replace-"_s))
                found.append(name);
        }
        return found;
    }

    static QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
    // Each test its own private folder, since every catalogue here numbers
    // its roll 1.
    PrivateRuntimeFolder runtime;
    std::unique_ptr<DatabaseQueue> queue;
    qint64 rollID = 0;
};
