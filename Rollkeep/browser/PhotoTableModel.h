#pragma once

#include "ApertureFormat.h"
#include "PhotoMetadata.h"
#include "PhotoSortOrder.h"

#include <QAbstractTableModel>

#include <optional>
#include <vector>

// The photo table's rows: one photo each, in the order its query delivers
// them (the table sorts through PhotoSortProxy), with nine columns of text.
// A new result is applied row by row by photo id, so an edit of one photo
// changes one row and the table keeps its selection and scroll position.
class PhotoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { thumbnail, filename, camera, lens, film, focalLength, shutterSpeed, aperture, date };
    static constexpr int columns = date + 1;

    enum Role {
        // The photo's id (qint64).
        photoIDRole = Qt::UserRole + 0x5000,
        // The scan's location (QString).
        pathRole,
        // Whether the date was set by hand (bool), on the date column; the
        // pin's help text is the column's tool tip.
        datePinnedRole,
    };

    explicit PhotoTableModel(QObject* parent = nullptr);

    void setPhotos(const QList<PhotoMetadata>& photos);
    const PhotoMetadata& photo(int row) const { return m_photos[size_t(row)]; }
    // The row of the photo with that id.
    std::optional<int> row(qint64 photoID) const;

    ApertureFormat::Style apertureStyle() const { return m_apertureStyle; }
    void setApertureStyle(ApertureFormat::Style style);

    // The sort key of a column; none for the thumbnail.
    static std::optional<PhotoSortKey> sortKey(int column);
    static int column(PhotoSortKey key);
    // A capture date as the Date column shows it.
    static QString dateText(const QDateTime& captureDate);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The cell's text as the table shows it.
    QString text(const PhotoMetadata& photo, int column) const;

private:
    std::vector<PhotoMetadata> m_photos;
    ApertureFormat::Style m_apertureStyle = ApertureFormat::Style::fStop;
};
