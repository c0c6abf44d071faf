/*
 * Turns a lens into the forms it is kept and shown in: a table row, a JSON document, a file name
 * and a focal length and aperture specification. Loading and saving go through TableRecord, which
 * is given the type or the lens itself, while columnNames, columnValues and fromRow describe the
 * row by position and so must agree on one column order. The JSON pair works by key instead, so
 * there the order is free but the key spellings must match. Links to cameras are read through the
 * "cameraLens" table and changed through the camera.
 */
#include "RKLens.h"

#include "KeyedDocument.h"
#include "RKCamera.h"
#include "TableRecord.h"

#include <QHashFunctions>

QString RKLens::columnName(Columns column)
{
    switch (column) {
    case Columns::id: return QStringLiteral("id");
    case Columns::make: return QStringLiteral("make");
    case Columns::model: return QStringLiteral("model");
    case Columns::serialNumber: return QStringLiteral("serialNumber");
    case Columns::minAperture: return QStringLiteral("minAperture");
    case Columns::maxAperture: return QStringLiteral("maxAperture");
    case Columns::minFocalLength: return QStringLiteral("minFocalLength");
    case Columns::maxFocalLength: return QStringLiteral("maxFocalLength");
    case Columns::customName: return QStringLiteral("customName");
    }
    // Reached only by a value outside the enumeration, which gives a null string.
    return {};
}

RKLens RKLens::new_()
{
    // Make and model stay empty, so the template is not valid until both are filled in.
    RKLens lens;
    lens.maxAperture = 2.8;
    lens.minFocalLength = 50.0;
    return lens;
}

QString RKLens::defaultFilename() const
{
    return FilenameComponent::fromDefault(make + model);
}

QString RKLens::filename() const
{
    // What counts is whether a custom name is set, not whether it has text: a set but empty one
    // does not fall back to the default.
    return customName ? FilenameComponent::fromCustomName(*customName) : defaultFilename();
}

QString RKLens::description() const
{
    return make + u' ' + model;
}

bool RKLens::isValid() const
{
    // Only emptiness is tested; the apertures and focal lengths are not looked at.
    return !make.isEmpty() && !model.isEmpty();
}

LensSpecification RKLens::lensInfo() const
{
    using Spec = LensSpecification::Spec;
    // With 24 and 70 this is the range 24 to 70; with 50 and no maximum it is fixed at 50.
    const Spec focal = maxFocalLength ? Spec::range(minFocalLength, *maxFocalLength) : Spec::fixed(minFocalLength);
    // The range starts at maxAperture because the widest opening has the smallest f-number: 2.8
    // and 22 give 2.8 to 22.
    const Spec stop = minAperture ? Spec::range(maxAperture, *minAperture) : Spec::fixed(maxAperture);
    return LensSpecification(focal, stop);
}

RKLens RKLens::removingID() const
{
    RKLens copy = *this;
    copy.removeID();
    return copy;
}

QList<RKCamera> RKLens::cameras(Database& database) const
{
    // Links are found by lens id, so a lens without one has no cameras and no query is run.
    if (!id)
        return {};
    return RKCamera::fetchAll(
        database,
        QStringLiteral("JOIN \"cameraLens\" ON \"cameraLens\".\"cameraId\" = \"t\".\"id\" WHERE \"cameraLens\".\"lensId\" = ?"),
        {*id});
}

void RKLens::add(const RKCamera& camera, Database& database) const
{
    // The camera makes the link, so linking from either side runs the same code.
    camera.add(*this, database);
}

void RKLens::remove(const RKCamera& camera, Database& database) const
{
    camera.remove(*this, database);
}

SqlFilter RKLens::search(const QString& filename)
{
    return FilenameComponent::makeAndModelSearch(filename);
}

QList<RKLens> RKLens::search(Database& database, const QString& filename)
{
    const SqlFilter filter = search(filename);
    // The filter holds the bare condition, so WHERE is put before it; its values travel beside the
    // SQL to be bound.
    return fetchAll(database, QStringLiteral("WHERE ") + filter.sql, filter.values);
}

void RKLens::save(Database& database) const
{
    TableRecord::save(database, *this);
}

void RKLens::insert(Database& database) const
{
    TableRecord::insert(database, *this);
}

std::optional<RKLens> RKLens::fetchOne(Database& database, std::optional<qint64> lensID)
{
    return TableRecord::fetchOne<RKLens>(database, lensID);
}

QList<RKLens> RKLens::fetchAll(Database& database, const QString& clauses, const QVariantList& values)
{
    return TableRecord::fetchAll<RKLens>(database, clauses, values);
}

const QStringList& RKLens::columnNames()
{
    // A column's position here is its offset in fromRow and its place in columnValues; a new
    // column has to enter all three at the same position.
    static const QStringList names{
        QStringLiteral("id"),          QStringLiteral("make"),           QStringLiteral("model"),
        QStringLiteral("serialNumber"), QStringLiteral("minAperture"),   QStringLiteral("maxAperture"),
        QStringLiteral("minFocalLength"), QStringLiteral("maxFocalLength"), QStringLiteral("customName")};
    return names;
}

QVariantList RKLens::columnValues() const
{
    using TableRecord::sqlValue;
    return {sqlValue(id),       make,           model, sqlValue(serialNumber), sqlValue(minAperture), maxAperture,
            minFocalLength, sqlValue(maxFocalLength), sqlValue(customName)};
}

RKLens RKLens::fromRow(const SqlStatement& row, int first)
{
    // Offsets count from `first`, so a lens can sit behind other columns of a joined row: with
    // first = 9, make is read at 10 and customName at 17.
    return RKLens{
        .id = row.int64(first),
        .make = row.requiredText(first + 1),
        .model = row.requiredText(first + 2),
        .serialNumber = row.text(first + 3),
        .minAperture = row.real(first + 4),
        .maxAperture = row.requiredReal(first + 5),
        .minFocalLength = row.requiredReal(first + 6),
        .maxFocalLength = row.real(first + 7),
        .customName = row.text(first + 8),
    };
}

nlohmann::json RKLens::toJson() const
{
    using namespace KeyedDocument;
    Json document = Json::object();
    putOptional(document, "id", id);
    document["make"] = text(make);
    document["model"] = text(model);
    putOptional(document, "serialNumber", serialNumber);
    putOptional(document, "minAperture", minAperture);
    document["maxAperture"] = maxAperture;
    document["minFocalLength"] = minFocalLength;
    putOptional(document, "maxFocalLength", maxFocalLength);
    putOptional(document, "customName", customName);
    return document;
}

RKLens RKLens::fromJson(const nlohmann::json& document)
{
    using namespace KeyedDocument;
    // Make, model, maxAperture and minFocalLength are read as required, the rest as optional. An
    // id in the document is kept.
    return RKLens{
        .id = optionalInteger(document, "id"),
        .make = requiredText(document, "make"),
        .model = requiredText(document, "model"),
        .serialNumber = optionalText(document, "serialNumber"),
        .minAperture = optionalDouble(document, "minAperture"),
        .maxAperture = requiredDouble(document, "maxAperture"),
        .minFocalLength = requiredDouble(document, "minFocalLength"),
        .maxFocalLength = optionalDouble(document, "maxFocalLength"),
        .customName = optionalText(document, "customName"),
    };
}

size_t qHash(const RKLens& lens, size_t seed)
{
    // Covers the same fields as operator==, so equal lenses hash alike. An absent value hashes as
    // -1 or an empty string; a lens with an empty serial number therefore collides with one that
    // has none, which is harmless since equality still tells them apart.
    QtPrivate::QHashCombine combine;
    seed = combine(seed, lens.id.value_or(-1));
    seed = combine(seed, lens.make);
    seed = combine(seed, lens.model);
    seed = combine(seed, lens.serialNumber.value_or(QString()));
    seed = combine(seed, lens.minAperture.value_or(-1.0));
    seed = combine(seed, lens.maxAperture);
    seed = combine(seed, lens.minFocalLength);
    seed = combine(seed, lens.maxFocalLength.value_or(-1.0));
    seed = combine(seed, lens.customName.value_or(QString()));
    return seed;
}
