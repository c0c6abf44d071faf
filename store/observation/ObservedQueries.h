#pragma once

#include "FilmProcess.h"
#include "FilmRoll.h"
#include "FilmRollMetadata.h"
#include "PhotoListUpdate.h"
#include "PhotoMetadata.h"
#include "PhotoSelection.h"
#include "Presence.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <set>

class Database;
class DatabaseChange;

// The queries the views observe through QueryBinding. Each is a plain value:
// its fields are its parameters, and two values are equal when every field
// is equal, which is what decides whether a view's observation restarts.
//
// A value query declares `Value` and fetches it. A presence query declares
// `Record`, fetches one optional record, and its `Value` is a Presence that
// the binding carries from one fetch to the next. `initialValue()` is what a
// view shows before the first result.
//
// fetch() runs inside one read of the database queue and throws the
// database's error.
//
// A query may also declare `Update`, what a change altered of its value:
// fetchUpdate() reads it (or answers that only a whole fetch tells) and
// apply() folds it into the value in hand, which then equals what fetch()
// would give.

struct PhotoMetadata::SelectionQuery
{
    using Value = PhotoSelection;
    // The selection as the activity manager holds it: an equal set compares
    // equal whatever order it was made in, and it is taken without a copy.
    QSet<qint64> photoIDs;

    static Value initialValue() { return {}; }
    // The ids of the photos of the set still stored, in id order, and the
    // whole record of the first: the records of every one of thousands of
    // photos would not be read in the time a view has to show them.
    Value fetch(Database& database) const;
    friend bool operator==(const SelectionQuery&, const SelectionQuery&) = default;
};

struct PhotoMetadata::MetadataQuery
{
    using Record = PhotoMetadata;
    using Value = Presence<PhotoMetadata>;
    std::optional<qint64> photoID;

    static Value initialValue() { return {}; }
    std::optional<Record> fetch(Database& database) const;
    friend bool operator==(const MetadataQuery&, const MetadataQuery&) = default;
};

struct PhotoMetadata::Query
{
    using Value = QList<PhotoMetadata>;
    using Update = PhotoListUpdate;
    // Absent: the photos of every roll.
    std::optional<qint64> filmRoll;

    static Value initialValue() { return {}; }
    // Ordered by file name with SQLite's plain text comparison; photos of
    // the same file name by id.
    Value fetch(Database& database) const;
    std::optional<Update> fetchUpdate(Database& database, const DatabaseChange& change) const;
    static void apply(Value& value, Update&& update) { std::move(update).applyTo(value); }
    friend bool operator==(const Query&, const Query&) = default;
};

struct FilmRoll::Query
{
    enum class Filter { all, isFolder, isCollection };
    using Value = QList<FilmRoll>;
    Filter filter = Filter::all;

    static Value initialValue() { return {}; }
    // In the database's order.
    Value fetch(Database& database) const;
    friend bool operator==(const Query&, const Query&) = default;
};

struct FilmRoll::PresenceQuery
{
    using Record = FilmRollMetadata;
    using Value = Presence<FilmRollMetadata>;
    std::optional<qint64> filmRoll;

    static Value initialValue() { return {}; }
    std::optional<Record> fetch(Database& database) const;
    friend bool operator==(const PresenceQuery&, const PresenceQuery&) = default;
};

struct FilmRoll::ImageCount
{
    using Value = qint64;
    // Absent: every photo of the catalogue.
    std::optional<qint64> filmRoll;

    static Value initialValue() { return 0; }
    Value fetch(Database& database) const;
    friend bool operator==(const ImageCount&, const ImageCount&) = default;
};

struct FilmRoll::FilmRollCount
{
    using Value = qint64;

    static Value initialValue() { return 0; }
    Value fetch(Database& database) const;
    friend bool operator==(const FilmRollCount&, const FilmRollCount&) = default;
};

struct RKCamera::Query
{
    using Value = QList<RKCamera>;

    static Value initialValue() { return {}; }
    // By make, then model.
    Value fetch(Database& database) const;
    friend bool operator==(const Query&, const Query&) = default;
};

struct RKCamera::Makes
{
    using Value = QStringList;

    static Value initialValue() { return {}; }
    // Each stored make once, in order.
    Value fetch(Database& database) const;
    friend bool operator==(const Makes&, const Makes&) = default;
};

struct RKCamera::Cameras
{
    using Value = QList<RKCamera>;
    QString make;

    static Value initialValue() { return {}; }
    // The cameras of exactly this make, by their capitalised model.
    Value fetch(Database& database) const;
    friend bool operator==(const Cameras&, const Cameras&) = default;
};

struct RKCamera::Lenses
{
    using Value = QList<RKLens>;
    RKCamera camera;

    static Value initialValue() { return {}; }
    // The lenses linked to the camera, in the database's order.
    Value fetch(Database& database) const;
    friend bool operator==(const Lenses&, const Lenses&) = default;
};

struct RKCamera::LensesSet
{
    using Value = QSet<RKLens>;
    RKCamera camera;

    static Value initialValue() { return {}; }
    Value fetch(Database& database) const;
    friend bool operator==(const LensesSet&, const LensesSet&) = default;
};

struct FilmProcess::Query
{
    using Value = QList<FilmProcess>;
    // False leaves out every process marked default (the built-in ones).
    bool includeDefault = false;
    bool sortByID = false;

    static Value initialValue() { return {}; }
    Value fetch(Database& database) const;
    friend bool operator==(const Query&, const Query&) = default;
};

struct RKFilmStock::Query
{
    using Value = QList<RKFilmStock>;
    bool sortFilmBySpeed = false;
    bool includeManufacturer = false;

    static Value initialValue() { return {}; }
    Value fetch(Database& database) const;
    friend bool operator==(const Query&, const Query&) = default;
};

struct RKLens::Query
{
    using Value = QList<RKLens>;
    // With a camera: its linked lenses. Without one: every lens, or none
    // (without reading) when a camera is required.
    std::optional<RKCamera> camera;
    bool requireCamera = false;

    static Value initialValue() { return {}; }
    // By make, then model.
    Value fetch(Database& database) const;
    friend bool operator==(const Query&, const Query&) = default;
};

struct RKLens::CameraSet
{
    using Value = QSet<RKCamera>;
    RKLens lens;

    static Value initialValue() { return {}; }
    Value fetch(Database& database) const;
    friend bool operator==(const CameraSet&, const CameraSet&) = default;
};
