/*
 * Stores cameras, lenses, film stocks, rolls and photos for tests, and reads rolls and photos back
 * by id. The add helpers build a record in memory and hand it to inserted() within a write of
 * their own; the id they return is what link(), addPhoto(), roll() and photo() take, so what is
 * referred to has to be stored first.
 */
#pragma once

#include "CatalogueFixture.h"
#include "FilmPhoto.h"
#include "FilmRoll.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QDateTime>

#include <optional>

// A prepared catalogue with helpers that store one record and return its id.
class ObservedCatalogueFixture : public CatalogueFixture
{
protected:
    template <typename R> static qint64 inserted(Database& db, const R& record)
    {
        // The record is const, so its id is taken from the connection, in the same write and
        // before another insert can replace it.
        record.insert(db);
        return db.lastInsertRowId();
    }

    qint64 addCamera(const QString& make, const QString& model)
    {
        RKCamera camera = RKCamera::new_();
        camera.make = make;
        camera.model = model;
        return write([&](Database& db) { return inserted(db, camera); });
    }

    qint64 addLens(const QString& make, const QString& model)
    {
        RKLens lens = RKLens::new_();
        lens.make = make;
        lens.model = model;
        return write([&](Database& db) { return inserted(db, lens); });
    }

    void link(qint64 cameraID, qint64 lensID)
    {
        // Both ids must be of stored rows: the fetched records are dereferenced unchecked.
        write(
            [&](Database& db) { RKCamera::fetchOne(db, cameraID)->add(*RKLens::fetchOne(db, lensID), db); });
    }

    qint64 addFilmStock(const QString& manufacturer, const QString& name, qint64 speed = 400)
    {
        RKFilmStock stock = RKFilmStock::new_();
        stock.manufacturer = manufacturer;
        stock.name = name;
        stock.speed = speed;
        return write([&](Database& db) { return inserted(db, stock); });
    }

    // A collection, or a folder roll when `folder` is given.
    qint64 addRoll(const QString& name, const std::optional<QString>& directory = std::nullopt)
    {
        // With a directory given, `name` is not used.
        FilmRoll roll = directory ? FilmRoll::forDirectory(*directory, FileSource::filmScanner)
                                  : FilmRoll::collection(name, FileSource::filmScanner);
        return write([&](Database& db) { return inserted(db, roll); });
    }

    qint64 addPhoto(qint64 rollID, const QString& fileName)
    {
        // No file is made at this path here.
        const FilmPhoto photo = FilmPhoto::fromFilePath(QStringLiteral("/scans/") + fileName, rollID);
        return write([&](Database& db) { return inserted(db, photo); });
    }

    FilmRoll roll(qint64 id)
    {
        return *read([&](Database& db) { return FilmRoll::fetchOne(db, id); });
    }

    FilmPhoto photo(qint64 id)
    {
        return *read([&](Database& db) { return FilmPhoto::fetchOne(db, id); });
    }

    // A text ending in "Z" is read as UTC; one without an offset is read as local time and then
    // converted, so its result depends on the machine's zone.
    static QDateTime utc(const QString& text) { return QDateTime::fromString(text, Qt::ISODate).toUTC(); }
};
