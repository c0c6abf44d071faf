/*
 * Sets up a working catalogue for a test: a database file in a temporary folder, the managers
 * built over it and the context that views are given. The activity manager, the context and the
 * helpers below share the one queue that RollManager owns, so a row a test stores is in the same
 * database the views read. A helper that makes a record inserts it and returns a copy carrying the
 * new row's id, ready to be linked, selected or compared.
 */
#pragma once

#include "ActivityManager.h"
#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "RollManager.h"
#include "UserDefaults.h"

#include <QColor>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QTemporaryDir>

#include <memory>

// Points the settings at a fresh folder; call before anything reads them.
inline void isolateBrowserSettings(const QTemporaryDir& configFolder)
{
    // QSettings on Linux looks up this variable once and keeps the folder it found, so setting it
    // after the first read would have no effect.
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    // A QSettings made without arguments takes its file's folder and name from these two.
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepTests"));
    QCoreApplication::setApplicationName(QStringLiteral("RollkeepBrowserTests"));
}

// A real catalogue in a fresh temporary folder with the shared state the
// main window hands its views, and helpers that store records and make real
// JPEG scans.
class BrowserTestCatalogue
{
public:
    // Members are built in the order of their declaration below: the folder has to exist before
    // the database path is made in it, and the manager before its queue is handed on.
    BrowserTestCatalogue()
        : rollManager(std::make_unique<RollManager>(folder.filePath(QStringLiteral("Rollkeep.db"))))
        , activity(std::make_unique<ActivityManager>(rollManager->dbQueue()))
        , defaults(std::make_unique<UserDefaults>())
        , context { rollManager->dbQueue(), *rollManager, *activity, *defaults }
    { }

    DatabaseQueue& queue() { return rollManager->dbQueue(); }

    // Works on its own copy and returns it with the id filled in; the caller's record stays
    // without one.
    template <typename Record> Record store(Record record)
    {
        // Insert and id lookup share one write, so no other insert on this queue can come between
        // them and give the wrong id.
        queue().write([&](Database& database) {
            record.insert(database);
            record.id = database.lastInsertRowId();
        });
        return record;
    }

    RKCamera camera(const QString& make, const QString& model)
    {
        RKCamera camera = RKCamera::new_();
        camera.make = make;
        camera.model = model;
        return store(camera);
    }

    // An empty maxFocal or minAperture leaves that field unset, as for a lens with the single
    // focal length 50.
    RKLens lens(const QString& make, const QString& model, double minFocal, std::optional<double> maxFocal,
        double maxAperture, std::optional<double> minAperture)
    {
        RKLens lens = RKLens::new_();
        lens.make = make;
        lens.model = model;
        lens.minFocalLength = minFocal;
        lens.maxFocalLength = maxFocal;
        lens.maxAperture = maxAperture;
        lens.minAperture = minAperture;
        return store(lens);
    }

    RKFilmStock film(const QString& manufacturer, const QString& name, qint64 speed)
    {
        RKFilmStock film = RKFilmStock::new_();
        film.manufacturer = manufacturer;
        film.name = name;
        film.speed = speed;
        return store(film);
    }

    void link(const RKCamera& camera, const RKLens& lens)
    {
        queue().write([&](Database& database) { camera.add(lens, database); });
    }

    FilmRoll collection(const QString& name)
    {
        return store(FilmRoll::collection(name, FileSource::filmScanner));
    }

    // A real JPEG scan in the temporary folder, stored as a photo of the roll.
    FilmPhoto photo(const FilmRoll& roll, const QString& fileName, QSize size = { 64, 48 })
    {
        // The file is written first, because the record is made from its path.
        const QString path = scan(fileName, size);
        return store(FilmPhoto::fromFilePath(path, roll.id));
    }

    QString scan(const QString& fileName, QSize size = { 64, 48 })
    {
        const QString path = folder.filePath(fileName);
        // The name may hold folders, as in "Zebra/a.jpg", and QImage::save does not create them.
        QDir().mkpath(QFileInfo(path).absolutePath());
        QImage image(size, QImage::Format_RGB32);
        // A new QImage has undefined pixels until it is filled.
        image.fill(QColor(120, 90, 60));
        image.save(path, "JPEG");
        return path;
    }

    void save(const FilmPhoto& photo)
    {
        queue().write([&](Database& database) { photo.save(database); });
    }

    // Fetches by id, so a test compares what the database holds and not the copy it already has.
    std::optional<FilmPhoto> reread(const FilmPhoto& photo)
    {
        return queue().read([&](Database& database) { return FilmPhoto::fetchOne(database, photo.id); });
    }

    // Declared first and so destroyed last: the folder outlives the managers that use the database
    // in it.
    QTemporaryDir folder;
    std::unique_ptr<RollManager> rollManager;
    std::unique_ptr<ActivityManager> activity;
    std::unique_ptr<UserDefaults> defaults;
    // Declared last, because its initialiser dereferences the three pointers above.
    AppContext context;
};
