/*
 * Gives a test a real database on disk to put records into and to read back after a widget has
 * acted. Reads and writes go through the roll manager's one queue. The inserting helpers return
 * row ids, which the test then passes to the readers and updaters. The readers fetch again at each
 * call, so a comparison sees what is stored and not an earlier copy.
 */
#pragma once

#include "ActivityManager.h"
#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "FilmRollMetadata.h"
#include "PhotoMetadata.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "RollManager.h"
#include "UserDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <memory>

#include <optional>

// Points the settings at a fresh folder: call before anything reads them.
inline void useTestSettings(const QTemporaryDir& configFolder)
{
    // On Unix, Qt looks for its settings below the folder in this variable, and a default-built
    // QSettings takes its file name from the two names set next. The caller keeps the
    // QTemporaryDir alive, as its destructor removes the folder.
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QCoreApplication::setOrganizationName(QStringLiteral("RollkeepTests"));
    QCoreApplication::setApplicationName(QStringLiteral("RollkeepEditorTests"));
}

// A real catalogue in a fresh temporary folder with the application's shared
// state around it, as the main window hands it to its views; stores records
// for the editors' tests and reads them back as the views see them.
class EditorTestCatalogue
{
public:
    // Members are initialised in the order of their declaration: the folder exists before the
    // database path is built, and the managers before the context dereferences them.
    EditorTestCatalogue()
        : m_rollManager(std::make_unique<RollManager>(m_folder.filePath(QStringLiteral("Rollkeep.db"))))
        , m_activity(std::make_unique<ActivityManager>(m_rollManager->dbQueue()))
        , m_defaults(std::make_unique<UserDefaults>())
        , m_queue(m_rollManager->dbQueue())
        , context { m_rollManager->dbQueue(), *m_rollManager, *m_activity, *m_defaults }
    { }

    DatabaseQueue& queue() { return m_queue; }
    UserDefaults& defaults() { return *m_defaults; }

    template <typename R> qint64 insert(const R& record)
    {
        // The row id is read in the same write block as the insert. The record is const and does
        // not receive the id, so callers go on with the returned one.
        return m_queue.write([&](Database& db) {
            record.insert(db);
            return db.lastInsertRowId();
        });
    }

    qint64 addCamera(const QString& make, const QString& model)
    {
        RKCamera camera = RKCamera::new_();
        camera.make = make;
        camera.model = model;
        return insert(camera);
    }

    // A zoom lens with an aperture range unless told otherwise.
    qint64 addLens(const QString& make, const QString& model, double minFocal = 24,
        std::optional<double> maxFocal = 70, double maxAperture = 2.8, std::optional<double> minAperture = 22)
    {
        // Passing std::nullopt as maxFocal gives a prime lens, as minAperture a lens of one
        // aperture. maxAperture is the widest opening and so the smaller f-number, 2.8 against 22
        // by default.
        RKLens lens = RKLens::new_();
        lens.make = make;
        lens.model = model;
        lens.minFocalLength = minFocal;
        lens.maxFocalLength = maxFocal;
        lens.maxAperture = maxAperture;
        lens.minAperture = minAperture;
        return insert(lens);
    }

    void link(qint64 cameraID, qint64 lensID)
    {
        // Both records are fetched before the write begins, so that no read is nested in the write
        // block.
        const RKCamera linkedCamera = camera(cameraID);
        const RKLens linkedLens = lens(lensID);
        m_queue.write([&](Database& db) { linkedCamera.add(linkedLens, db); });
    }

    qint64 addFilmStock(const QString& manufacturer, const QString& name, qint64 speed)
    {
        RKFilmStock stock = RKFilmStock::new_();
        stock.manufacturer = manufacturer;
        stock.name = name;
        stock.speed = speed;
        return insert(stock);
    }

    qint64 addRoll(const QString& name = QStringLiteral("Roll"))
    {
        return insert(FilmRoll::collection(name, FileSource::filmScanner));
    }

    // Photos "/scans/<name>.jpg" of the roll, in the order given.
    QList<qint64> addPhotos(qint64 rollID, const QStringList& names)
    {
        // One write call inserts the whole list; ids[i] belongs to names[i], and an empty list
        // gives no ids.
        return m_queue.write([&](Database& db) {
            QList<qint64> ids;
            for (const QString& name : names) {
                FilmPhoto::fromFilePath(QStringLiteral("/scans/%1.jpg").arg(name), rollID).insert(db);
                ids << db.lastInsertRowId();
            }
            return ids;
        });
    }

    void updateRoll(qint64 id, const std::function<void(FilmRoll&)>& change)
    {
        // The change runs between the read and the write, outside both, so it may itself use the
        // catalogue.
        FilmRoll stored = roll(id);
        change(stored);
        m_queue.write([&](Database& db) { stored.save(db); });
    }

    void updatePhoto(qint64 id, const std::function<void(FilmPhoto&)>& change)
    {
        FilmPhoto stored = photo(id);
        change(stored);
        m_queue.write([&](Database& db) { stored.save(db); });
    }

    RKCamera camera(qint64 id)
    {
        // The result is dereferenced unchecked: the id must name a stored record, here and in the
        // readers below.
        return *m_queue.read([&](Database& db) { return RKCamera::fetchOne(db, id); });
    }
    RKLens lens(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return RKLens::fetchOne(db, id); });
    }
    RKFilmStock filmStock(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return RKFilmStock::fetchOne(db, id); });
    }
    FilmRoll roll(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    }
    FilmPhoto photo(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return FilmPhoto::fetchOne(db, id); });
    }
    FilmRollMetadata rollMetadata(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return FilmRollMetadata::fetchOne(db, id); });
    }
    // Unlike photo(), which gives the photo's own columns, this gives the roll's value where the
    // photo has none.
    PhotoMetadata photoMetadata(qint64 id)
    {
        return *m_queue.read([&](Database& db) { return PhotoMetadata::filterPhoto(db, id); });
    }
    QList<PhotoMetadata> photoMetadata(const QList<qint64>& ids)
    {
        QList<PhotoMetadata> photos;
        for (qint64 id : ids)
            photos << photoMetadata(id);
        return photos;
    }

private:
    // Declared first and so destroyed last: the folder is removed after the objects that use the
    // database in it are gone.
    QTemporaryDir m_folder;
    std::unique_ptr<RollManager> m_rollManager;
    std::unique_ptr<ActivityManager> m_activity;
    std::unique_ptr<UserDefaults> m_defaults;
    DatabaseQueue& m_queue;

public:
    AppContext context;
};
