#include "PhotoTableModel.h"

#include "FocalLengthFormat.h"
#include "KeyedRows.h"
#include "ShutterSpeedFormat.h"
#include "ViewSupport.h"

#include <QLocale>

PhotoTableModel::PhotoTableModel(QObject* parent)
    : QAbstractTableModel(parent)
{ }

void PhotoTableModel::setPhotos(const QList<PhotoMetadata>& photos)
{
    if (m_photos.empty() && !photos.isEmpty()) {
        beginInsertRows({}, 0, int(photos.size()) - 1);
        m_photos.assign(photos.begin(), photos.end());
        endInsertRows();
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
        void changed(int row)
        {
            Q_EMIT model.dataChanged(model.index(row, 0), model.index(row, columns - 1));
        }
    } hooks { *this };
    updateKeyedRows(m_photos, std::vector<PhotoMetadata>(photos.begin(), photos.end()), hooks);
}

std::optional<int> PhotoTableModel::row(qint64 photoID) const
{
    for (size_t row = 0; row < m_photos.size(); ++row) {
        if (m_photos[row].id == photoID)
            return int(row);
    }
    return std::nullopt;
}

void PhotoTableModel::setApertureStyle(ApertureFormat::Style style)
{
    if (style == m_apertureStyle)
        return;
    m_apertureStyle = style;
    if (!m_photos.empty())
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
    return parent.isValid() ? 0 : int(m_photos.size());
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
