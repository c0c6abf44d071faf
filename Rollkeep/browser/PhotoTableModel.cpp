#include "PhotoTableModel.h"

#include "FocalLengthFormat.h"
#include "KeyedRows.h"
#include "ShutterSpeedFormat.h"
#include "ViewSupport.h"
#include "WhenFinished.h"

#include <QHash>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <memory>

PhotoTableModel::PhotoTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{ }

PhotoTableModel::~PhotoTableModel()
{
    release(std::move(m_photos));
}

namespace {

using Rows = PhotoTableModel::Rows;

Rows sortedRows(std::span<const PhotoMetadata> photos, const PhotoSortOrder& order)
{
    Rows rows;
    rows.reserve(photos.size());
    for (qsizetype index : order.arrange(photos))
        rows.push_back(photos[size_t(index)]);
    return rows;
}

// The same for a long list, from a worker thread: the rows are made while
// another worker sorts the photos, then the records copied into them in a
// few parts at once.
Rows sortedRowsInParallel(std::span<const PhotoMetadata> photos, const PhotoSortOrder& order)
{
    QFuture<QList<qsizetype>> arranged = QtConcurrent::run([photos, order] { return order.arrange(photos); });
    Rows rows(photos.size());
    const QList<qsizetype> positions = arranged.result();
    constexpr size_t parts = 4;
    const QList<size_t> eachPart { 0, 1, 2, 3 };
    QtConcurrent::blockingMap(eachPart, [&](size_t part) {
        for (size_t row = photos.size() * part / parts; row < photos.size() * (part + 1) / parts; ++row)
            rows[row] = photos[size_t(positions[qsizetype(row)])];
    });
    return rows;
}

std::span<const PhotoMetadata> spanOf(const QList<PhotoMetadata>& photos)
{
    return { photos.constData(), size_t(photos.size()) };
}

// The rows of `after` whose values differ from the row in the same place of
// `before`, when both hold the same photos in the same places; none
// otherwise. For a long list this runs beside the sort, off the GUI thread,
// which then only swaps the rows in and names the changed ones.
std::optional<std::vector<int>> changedInPlace(const Rows& before, const Rows& after)
{
    if (before.size() != after.size())
        return std::nullopt;
    std::vector<int> changed;
    for (size_t row = 0; row < after.size(); ++row) {
        if (before[row].id != after[row].id)
            return std::nullopt;
        if (!(before[row] == after[row]))
            changed.push_back(int(row));
    }
    return changed;
}

} // namespace

void PhotoTableModel::setPhotos(const QList<PhotoMetadata>& photos)
{
    m_waiting = photos;
    arrange();
}

void PhotoTableModel::setSortOrder(const PhotoSortOrder& order)
{
    if (order == m_order)
        return;
    m_order = order;
    arrange();
}

void PhotoTableModel::arrange()
{
    const quint64 generation = ++m_generation;
    const qsizetype count = m_waiting ? m_waiting->size() : qsizetype(m_photos->size());
    if (count < m_backgroundFrom) {
        m_shownGeneration = generation;
        auto rows = std::make_shared<Rows>(
            sortedRows(m_waiting ? spanOf(*m_waiting) : std::span<const PhotoMetadata>(*m_photos), m_order));
        m_waiting.reset();
        apply(std::move(rows), m_order);
        Q_EMIT arranged();
        return;
    }
    // The worker reads the list it is given without copying it (the
    // query's, or the rows shown, which a change in place meanwhile copies
    // first); its one copy is the sorted rows. Bound to the model: a sort
    // that ends after the table is gone is dropped.
    // The rows shown are compared with the sorted ones there too, for the
    // common case of a new list of the same photos in the same order.
    const bool sameOrder = m_order == m_shownOrder;
    auto sort = [order = m_order, sameOrder](std::span<const PhotoMetadata> photos,
                    std::shared_ptr<const Rows> shown) {
        Arrangement arrangement { std::make_shared<Rows>(sortedRowsInParallel(photos, order)), {}, {} };
        if (sameOrder) {
            arrangement.changedInPlace = changedInPlace(*shown, *arrangement.rows);
            arrangement.comparedWith = std::move(shown);
        }
        return arrangement;
    };
    std::shared_ptr<const Rows> shown = m_photos;
    QFuture<Arrangement> sorted = m_waiting
        ? QtConcurrent::run([sort, photos = *m_waiting, shown] { return sort(spanOf(photos), shown); })
        : QtConcurrent::run([sort, shown] { return sort(std::span<const PhotoMetadata>(*shown), shown); });
    whenFinished(this, sorted, [this, generation, order = m_order](QFuture<Arrangement> done) {
        if (done.isCanceled() || done.resultCount() == 0)
            return;
        // A later list or order is on its way; the rows of this one are
        // freed on a worker, not with the watcher on the GUI thread.
        if (generation != m_generation) {
            Arrangement dropped = done.takeResult();
            release(std::move(dropped.rows));
            release(std::move(dropped.comparedWith));
            return;
        }
        m_shownGeneration = generation;
        // Let go of the query's list, so its next change needs no copy.
        m_waiting.reset();
        Arrangement arrangement = done.takeResult();
        // The rows shown cannot have changed since: every change goes
        // through a generation, and a later one would have dropped this.
        if (arrangement.changedInPlace && arrangement.comparedWith == m_photos && order == m_shownOrder) {
            arrangement.comparedWith.reset();
            replaceInPlace(std::move(arrangement.rows), *arrangement.changedInPlace);
        } else {
            arrangement.comparedWith.reset();
            apply(std::move(arrangement.rows), order);
        }
        Q_EMIT arranged();
    });
}

void PhotoTableModel::replaceInPlace(std::shared_ptr<Rows> rows, const std::vector<int>& changedRows)
{
    release(std::exchange(m_photos, std::move(rows)));
    announceChanged(changedRows);
}

void PhotoTableModel::announceChanged(const std::vector<int>& changedRows)
{
    // A run of neighbours at a time: a write to every photo is one signal.
    for (size_t first = 0; first < changedRows.size();) {
        size_t last = first;
        while (last + 1 < changedRows.size() && changedRows[last + 1] == changedRows[last] + 1)
            ++last;
        Q_EMIT dataChanged(index(changedRows[first], 0), index(changedRows[last], columns - 1));
        first = last + 1;
    }
}

PhotoTableModel::Rows& PhotoTableModel::ownRows()
{
    if (m_photos.use_count() > 1)
        m_photos = std::make_shared<Rows>(*m_photos);
    return *m_photos;
}

void PhotoTableModel::release(std::shared_ptr<const Rows> rows) const
{
    if (rows && rows->size() >= size_t(m_backgroundFrom))
        QThreadPool::globalInstance()->start([rows = std::move(rows)]() mutable { rows.reset(); });
}

void PhotoTableModel::apply(std::shared_ptr<Rows> rows, const PhotoSortOrder& order)
{
    if (m_photos->empty() && !rows->empty()) {
        beginInsertRows({}, 0, int(rows->size()) - 1);
        m_photos = std::move(rows);
        m_shownOrder = order;
        endInsertRows();
        return;
    }
    if (order != m_shownOrder) {
        m_shownOrder = order;
        reorder(std::move(rows));
        return;
    }

    struct Hooks
    {
        PhotoTableModel& model;
        qint64 key(const PhotoMetadata& photo) const { return photo.id.value_or(-1); }
        PhotoMetadata make(const PhotoMetadata& photo) const { return photo; }
        bool refresh(PhotoMetadata& row, const PhotoMetadata& photo) const
        {
            if (row == photo)
                return false;
            row = photo;
            return true;
        }
        void beginRemove(int first, int last) { model.beginRemoveRows({}, first, last); }
        void endRemove() { model.endRemoveRows(); }
        void beginInsert(int first, int last) { model.beginInsertRows({}, first, last); }
        void endInsert() { model.endInsertRows(); }
        void beginMove(int from, int to) { model.beginMoveRows({}, from, from, {}, to); }
        void endMove() { model.endMoveRows(); }
        // Rows before the one being brought up to date keep their places,
        // so the changed ones are announced at the end.
        void changed(int row) { changedRows.push_back(row); }
        std::vector<int> changedRows;
    } hooks { *this, {} };
    updateKeyedRows(ownRows(), *rows, hooks);
    release(std::move(rows));
    announceChanged(hooks.changedRows);
}

void PhotoTableModel::reorder(std::shared_ptr<Rows> rows)
{
    QHash<qint64, int> rowOf;
    rowOf.reserve(qsizetype(rows->size()));
    for (size_t row = 0; row < rows->size(); ++row)
        rowOf.insert((*rows)[row].id.value_or(-1), int(row));
    bool sameRows = rows->size() == m_photos->size();
    for (size_t row = 0; sameRows && row < m_photos->size(); ++row)
        sameRows = rowOf.contains((*m_photos)[row].id.value_or(-1));
    if (!sameRows) {
        // A new order and new photos at once: rare enough to show afresh.
        beginResetModel();
        release(std::exchange(m_photos, std::move(rows)));
        endResetModel();
        return;
    }

    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after.append(index.isValid()
                ? this->index(rowOf.value((*m_photos)[size_t(index.row())].id.value_or(-1)), index.column())
                : QModelIndex());
    std::shared_ptr<Rows> previous = std::exchange(m_photos, std::move(rows));
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);

    // Values that changed while the order did.
    for (const PhotoMetadata& old : *previous) {
        const int row = rowOf.value(old.id.value_or(-1));
        if (!((*m_photos)[size_t(row)] == old))
            Q_EMIT dataChanged(index(row, 0), index(row, columns - 1));
    }
    release(std::move(previous));
}

std::optional<int> PhotoTableModel::row(qint64 photoID) const
{
    for (size_t row = 0; row < m_photos->size(); ++row) {
        if ((*m_photos)[row].id == photoID)
            return int(row);
    }
    return std::nullopt;
}

void PhotoTableModel::setApertureStyle(ApertureFormat::Style style)
{
    if (style == m_apertureStyle)
        return;
    m_apertureStyle = style;
    if (!m_photos->empty())
        Q_EMIT dataChanged(index(0, aperture), index(rowCount() - 1, aperture), { Qt::DisplayRole });
}

std::optional<PhotoSortKey> PhotoTableModel::sortKey(int column)
{
    switch (column) {
    case filename:
        return PhotoSortKey::filename;
    case camera:
        return PhotoSortKey::camera;
    case lens:
        return PhotoSortKey::lens;
    case film:
        return PhotoSortKey::film;
    case focalLength:
        return PhotoSortKey::focalLength;
    case shutterSpeed:
        return PhotoSortKey::shutterSpeed;
    case aperture:
        return PhotoSortKey::aperture;
    case date:
        return PhotoSortKey::date;
    default:
        return std::nullopt;
    }
}

int PhotoTableModel::column(PhotoSortKey key)
{
    for (int column = 0; column < columns; ++column) {
        if (sortKey(column) == key)
            return column;
    }
    return filename;
}

int PhotoTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_photos->size());
}

int PhotoTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columns;
}

QString PhotoTableModel::text(const PhotoMetadata& photo, int column) const
{
    switch (column) {
    case filename:
        return photo.filename;
    case camera:
        return photo.cameraDescription();
    case lens:
        return photo.lensDescription();
    case film:
        return photo.filmDescription();
    case focalLength:
        return FocalLengthFormat().format(photo.focalLengthValue());
    case shutterSpeed:
        return photo.shutterSpeed ? ShutterSpeedFormat(true).format(*photo.shutterSpeed) : QString();
    case aperture:
        return ApertureFormat(m_apertureStyle).format(photo.apertureValue());
    case date:
        return photo.captureDate ? dateText(*photo.captureDate) : QString();
    default:
        return {};
    }
}

QString PhotoTableModel::dateText(const QDateTime& captureDate)
{
    return QLocale().toString(captureDate.toLocalTime(), QLocale::ShortFormat);
}

QVariant PhotoTableModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const PhotoMetadata& row = photo(index.row());
    switch (role) {
    case Qt::DisplayRole:
        return text(row, index.column());
    case Qt::TextAlignmentRole:
        if (index.column() == thumbnail)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
        if (index.column() == focalLength || index.column() == shutterSpeed || index.column() == aperture)
            return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    case Qt::ToolTipRole:
        if (index.column() == date && row.datePinned)
            return row.filename + QStringLiteral(" has a date set separate from the roll.");
        return {};
    case photoIDRole:
        return row.id ? QVariant::fromValue(*row.id) : QVariant();
    case pathRole:
        return row.url;
    case datePinnedRole:
        return index.column() == date ? QVariant(row.datePinned) : QVariant();
    default:
        return {};
    }
}

QVariant PhotoTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= columns)
        return QAbstractTableModel::headerData(section, orientation, role);
    static const char16_t* const titles[] = { u"Thumbnail", u"Filename", u"Camera", u"Lens", u"Film",
        u"Focal Length", u"Shutter Speed", u"Aperture", u"Date" };
    if (role == Qt::DisplayRole)
        return localized(QString::fromUtf16(titles[section]));
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignLeft | Qt::AlignVCenter));
    return {};
}

Qt::ItemFlags PhotoTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
