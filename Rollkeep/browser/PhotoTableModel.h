#pragma once

#include "ApertureFormat.h"
#include "HugePages.h"
#include "PhotoMetadata.h"
#include "PhotoSortOrder.h"

#include <QAbstractTableModel>

#include <memory>
#include <optional>
#include <vector>

// The photo table's rows: one photo each, in the table's sort order, with
// nine columns of text. A long list is sorted on a worker thread and the
// sorted rows put in place when ready (arranged()); a short one at once.
// The rows are the model's own copy, never shared with the query's list
// once shown, so that neither side's next change copies the other's.
// A new result is applied row by row by photo id, so an edit of one photo
// changes one row (and moves it only if its place changed) and the table
// keeps its selection and scroll position; a new order is one layout change.
class PhotoTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    // Every photo of a catalogue is tens of megabytes of rows.
    using Rows = std::vector<PhotoMetadata, HugePages::Allocator<PhotoMetadata>>;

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
    ~PhotoTableModel() override;

    // The photos in the query's order; ties of the sort order keep it.
    void setPhotos(const QList<PhotoMetadata>& photos);
    const PhotoSortOrder& sortOrder() const { return m_order; }
    void setSortOrder(const PhotoSortOrder& order);
    // Lists of at least this many photos are sorted on a worker thread.
    void setBackgroundSortFrom(qsizetype count) { m_backgroundFrom = count; }
    // Whether the rows are the last photos and order set.
    bool isArranged() const { return m_shownGeneration == m_generation; }

    const PhotoMetadata& photo(int row) const { return (*m_photos)[size_t(row)]; }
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

Q_SIGNALS:
    // The rows are now the last photos set, in the last order set.
    void arranged();

private:
    // A long list's rows as a worker sorted them, and which rows differ
    // from the rows shown when it began (`comparedWith`), where those hold
    // the same photos in the same places.
    struct Arrangement {
        std::shared_ptr<Rows> rows;
        std::shared_ptr<const Rows> comparedWith;
        std::optional<std::vector<int>> changedInPlace;
    };

    // Sorts the photos waiting to be shown, else the rows shown.
    void arrange();
    void apply(std::shared_ptr<Rows> rows, const PhotoSortOrder& order);
    // Puts in rows that hold the same photos in the same places.
    void replaceInPlace(std::shared_ptr<Rows> rows, const std::vector<int>& changedRows);
    void announceChanged(const std::vector<int>& changedRows);
    void reorder(std::shared_ptr<Rows> rows);
    // The rows, for a change in place; copied first while a sort still
    // reads them.
    Rows& ownRows();
    // Frees a long list on a worker thread rather than the GUI's.
    void release(std::shared_ptr<const Rows> rows) const;

    // The last list set, until its rows are shown; it is the query's own.
    std::optional<QList<PhotoMetadata>> m_waiting;
    PhotoSortOrder m_order = PhotoSortOrder::initial();
    // The order the rows are in now.
    PhotoSortOrder m_shownOrder = PhotoSortOrder::initial();
    std::shared_ptr<Rows> m_photos = std::make_shared<Rows>();
    qsizetype m_backgroundFrom = 2000;
    // Each list or order set is one generation; only the last one's rows
    // are applied.
    quint64 m_generation = 0;
    quint64 m_shownGeneration = 0;
    ApertureFormat::Style m_apertureStyle = ApertureFormat::Style::fStop;
};
