#include "PhotoListUpdate.h"

#include "CollectionUtilities.h"
#include "Database.h"
#include "DatabaseChange.h"
#include "TableRecord.h"

#include <algorithm>
#include <array>
#include <numeric>
#include <vector>

namespace {

// UTF-16 code units compared as the code points they encode, which is the
// order of SQLite's BINARY comparison of UTF-8 text: surrogates (0xD800 to
// 0xDFFF) encode code points above every unit from 0xE000 on.
int codePointOrder(char16_t unit)
{
    if (unit >= 0xE000)
        return unit - 0x800;
    if (unit >= 0xD800)
        return unit + 0x2000;
    return unit;
}

int compareBinary(QStringView left, QStringView right)
{
    const qsizetype common = std::min(left.size(), right.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t a = left.at(i).unicode();
        const char16_t b = right.at(i).unicode();
        if (a != b)
            return codePointOrder(a) < codePointOrder(b) ? -1 : 1;
    }
    return left.size() == right.size() ? 0 : (left.size() < right.size() ? -1 : 1);
}

// The first units of a name in code point order, packed so that names
// whose heads differ compare as their heads do: a name shorter than the head
// is padded with the lowest unit, as a prefix sorts first.
constexpr qsizetype headUnits = 12;
using NameHead = std::array<quint64, headUnits / 4>;

NameHead headOf(const QString& name)
{
    NameHead head {};
    const qsizetype units = std::min(name.size(), headUnits);
    for (qsizetype i = 0; i < units; ++i)
        head[size_t(i / 4)] |= quint64(codePointOrder(name.at(i).unicode())) << (48 - 16 * (i % 4));
    return head;
}

// A photo as the catalogue's order compares it, with the head of its name
// at hand: most comparisons read neither the record nor the name's text.
struct CatalogueKey
{
    NameHead head;
    QStringView name;
    std::optional<qint64> id;
    qsizetype position;

    friend bool operator<(const CatalogueKey& left, const CatalogueKey& right)
    {
        if (left.head != right.head)
            return left.head < right.head;
        // Names no longer than the head are equal up to the shorter one.
        if (left.name.size() > headUnits || right.name.size() > headUnits) {
            if (const int byName = compareBinary(left.name, right.name))
                return byName < 0;
        } else if (left.name.size() != right.name.size()) {
            return left.name.size() < right.name.size();
        }
        return left.id < right.id;
    }
};

QList<qint64> idList(const QSet<qint64>& ids)
{
    QList<qint64> list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end());
    return list;
}

} // namespace

QList<qsizetype> PhotoListUpdate::catalogueOrder(std::span<const PhotoMetadata> photos)
{
    QList<qsizetype> order;
    // A list already in order, as the photo lists of queries are.
    if (std::is_sorted(photos.begin(), photos.end(), &PhotoListUpdate::precedes)) {
        order.resize(qsizetype(photos.size()));
        std::iota(order.begin(), order.end(), 0);
        return order;
    }
    std::vector<CatalogueKey> keys;
    keys.reserve(photos.size());
    for (const PhotoMetadata& photo : photos)
        keys.push_back({ headOf(photo.filename), photo.filename, photo.id, qsizetype(keys.size()) });
    std::sort(keys.begin(), keys.end());
    order.reserve(qsizetype(keys.size()));
    for (const CatalogueKey& key : keys)
        order.append(key.position);
    return order;
}

QList<PhotoMetadata> PhotoListUpdate::sorted(QList<PhotoMetadata> photos)
{
    // The records are moved into their places within the list itself.
    QList<qsizetype> order = catalogueOrder({ photos.constData(), size_t(photos.size()) });
    CollectionUtilities::arrangeInPlace(photos, std::move(order));
    return photos;
}

bool PhotoListUpdate::precedes(const PhotoMetadata& left, const PhotoMetadata& right)
{
    const int byName = compareBinary(left.filename, right.filename);
    if (byName != 0)
        return byName < 0;
    return left.id < right.id;
}

std::optional<PhotoListUpdate> PhotoListUpdate::read(
    Database& database, const DatabaseChange& change, std::optional<qint64> filmRoll)
{
    const std::optional<QSet<qint64>> photos = change.rows(QStringLiteral("filmPhoto"));
    const std::optional<QSet<qint64>> rolls = change.rows(QStringLiteral("filmRoll"));
    if (!photos || !rolls)
        return std::nullopt;
    PhotoListUpdate update { *photos, *rolls, {} };
    if (filmRoll && !update.filmRollIDs.contains(*filmRoll))
        update.filmRollIDs.clear();

    // The photos to read again, as one list of ids from indexed lookups
    // (a condition on the list's own columns would scan every photo).
    QStringList photoSets;
    QVariantList values;
    const QString jsonIDs = QStringLiteral("SELECT value FROM json_each(?)");
    if (!update.photoIDs.isEmpty()) {
        photoSets << jsonIDs;
        values << TableRecord::idList(idList(update.photoIDs));
    }
    if (!update.filmRollIDs.isEmpty()) {
        photoSets << QStringLiteral("SELECT \"id\" FROM \"filmPhoto\" WHERE \"filmRollId\" IN (%1)").arg(jsonIDs);
        values << TableRecord::idList(idList(update.filmRollIDs));
    }
    const qsizetype writtenSets = photoSets.size();
    // A changed model alters the photos that name it by id, the photo or
    // else its roll, and, since its name may now match or no longer match,
    // every photo that names no model of its kind. A changed process alters
    // the photos of its film stocks.
    const auto modelChange = [&](const QString& table, const QString& column, const QString& moreModels,
                                 const QVariantList& moreValues) {
        const std::optional<QSet<qint64>> rows = change.rows(table);
        if (!rows)
            return false;
        if (rows->isEmpty() && moreModels.isEmpty())
            return true;
        const QString models = jsonIDs + moreModels;
        const QVariantList modelValues = QVariantList { TableRecord::idList(idList(*rows)) } + moreValues;
        // The roll first, and the photo's column kept from the index (+),
        // so that only the photos of the rolls found are looked at.
        const QString ofRolls = QStringLiteral("SELECT \"f\".\"id\" FROM \"filmRoll\" AS \"o\" CROSS JOIN \"filmPhoto\" AS \"f\""
                                               " ON \"f\".\"filmRollId\" = \"o\".\"id\" WHERE +\"f\".\"%1\" IS NULL AND ")
                                    .arg(column);
        photoSets << QStringLiteral("SELECT \"id\" FROM \"filmPhoto\" WHERE \"%1\" IN (%2)").arg(column, models)
                  << ofRolls + QStringLiteral("\"o\".\"%1\" IN (%2)").arg(column, models)
                  << ofRolls + QStringLiteral("\"o\".\"%1\" IS NULL").arg(column);
        values << modelValues << modelValues;
        return true;
    };
    const std::optional<QSet<qint64>> processes = change.rows(QStringLiteral("filmProcess"));
    if (!processes)
        return std::nullopt;
    QString stocksOfProcesses;
    QVariantList processIDs;
    if (!processes->isEmpty()) {
        stocksOfProcesses = QStringLiteral(" UNION SELECT \"id\" FROM \"filmStock\" WHERE \"filmProcessID\" IN (%1)").arg(jsonIDs);
        processIDs << TableRecord::idList(idList(*processes));
    }
    if (!modelChange(QStringLiteral("camera"), QStringLiteral("cameraId"), {}, {})
        || !modelChange(QStringLiteral("lens"), QStringLiteral("lensId"), {}, {})
        || !modelChange(QStringLiteral("filmStock"), QStringLiteral("filmStockId"), stocksOfProcesses, processIDs))
        return std::nullopt;
    if (photoSets.isEmpty())
        return update;

    // The common edit of a roll's values reads its photos straight from
    // the index.
    QString clauses = photoSets.size() == 1 && !update.filmRollIDs.isEmpty()
        ? QStringLiteral("WHERE \"m\".\"filmRollId\" IN (%1)").arg(jsonIDs)
        : QStringLiteral("WHERE \"m\".\"id\" IN (") + photoSets.join(QStringLiteral(" UNION ")) + u')';
    if (filmRoll) {
        clauses += QStringLiteral(" AND \"m\".\"filmRollId\" = ?");
        values.append(*filmRoll);
    }
    // SQLite's BINARY order of the names is the list's order. Its sorter
    // suits the few rows an edit reads again; moving records costs more.
    clauses += QStringLiteral(" ORDER BY \"m\".\"filename\", \"m\".\"id\"");
    update.rows = PhotoMetadata::fetchAll(database, clauses, values);
    // Photos read again for a model are replaced like written ones.
    if (photoSets.size() > writtenSets) {
        for (const PhotoMetadata& row : std::as_const(update.rows))
            update.photoIDs.insert(*row.id);
    }
    return update;
}

void PhotoListUpdate::applyTo(QList<PhotoMetadata>& list) &&
{
    if (photoIDs.isEmpty() && filmRollIDs.isEmpty())
        return;
    const auto written = [this](const PhotoMetadata& photo) {
        return (photo.id && photoIDs.contains(*photo.id))
            || (photo.filmRoll.id && filmRollIDs.contains(*photo.filmRoll.id));
    };

    // The common case, values edited without a new file name: every row
    // read again takes the place of the one it was, and no other goes.
    QList<qsizetype> places;
    for (qsizetype i = 0; i < std::as_const(list).size(); ++i) {
        if (written(std::as_const(list).at(i)))
            places.append(i);
    }
    bool inPlace = places.size() == rows.size();
    for (qsizetype i = 0; inPlace && i < places.size(); ++i) {
        const PhotoMetadata& old = std::as_const(list).at(places.at(i));
        inPlace = old.id == rows.at(i).id && old.filename == rows.at(i).filename;
    }
    if (inPlace) {
        for (qsizetype i = 0; i < places.size(); ++i)
            list[places.at(i)] = std::move(rows[i]);
        return;
    }

    // A few rows renamed, added or gone: each is taken out or put in where
    // it goes, and the rest of a long list stays where it is.
    constexpr qsizetype fewRows = 64;
    if (places.size() + rows.size() <= fewRows) {
        for (auto place = places.crbegin(); place != places.crend(); ++place)
            list.removeAt(*place);
        for (PhotoMetadata& row : rows) {
            const auto at = std::lower_bound(list.cbegin(), list.cend(), row, &PhotoListUpdate::precedes);
            list.insert(at - list.cbegin(), std::move(row));
        }
        return;
    }

    QList<PhotoMetadata> merged;
    merged.reserve(list.size() - places.size() + rows.size());
    auto row = rows.begin();
    for (PhotoMetadata& photo : list) {
        if (written(photo))
            continue;
        for (; row != rows.end() && precedes(*row, photo); ++row)
            merged.append(std::move(*row));
        merged.append(std::move(photo));
    }
    for (; row != rows.end(); ++row)
        merged.append(std::move(*row));
    list = std::move(merged);
}
