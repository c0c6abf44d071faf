#pragma once

#include "ObservedQueries.h"
#include "PhotoSortOrder.h"
#include "QueryBinding.h"

#include <QList>
#include <QSet>
#include <QTableView>

#include <optional>

struct AppContext;
class PhotoDateDelegate;
class PhotoTableMenu;
class PhotoTableModel;
class PhotoThumbnailDelegate;

// The photos of one roll (of every roll for none) in a sortable table of
// nine columns with a thumbnail per photo. Its rows come from the store's
// observed photo list of the roll, which fetches again after every write
// that touches what it read; they are sorted by the table's comparators
// (PhotoSortOrder), which a click on a column header changes. A long list
// is sorted off the GUI thread (PhotoTableModel).
//
// The selection is the activity manager's photo selection of the selected
// roll, both ways. Escape empties a non-empty selection (an empty one lets
// the key travel on). A double-click, or Return, opens the clicked (or
// selected) photos' viewers. A right-click on a selected row opens the
// context menu for the selected photos; on another row it first selects that
// row alone, and the menu is for it.
class PhotoTable : public QTableView
{
    Q_OBJECT

public:
    PhotoTable(AppContext& context, std::optional<qint64> rollID, QWidget* parent = nullptr);
    ~PhotoTable() override;

    std::optional<qint64> rollID() const { return m_rollID; }
    PhotoTableModel* photoModel() const { return m_model; }
    PhotoThumbnailDelegate* thumbnailDelegate() const { return m_thumbnails; }
    QueryBinding<PhotoMetadata::Query>* photosQuery() const { return m_query; }

    const PhotoSortOrder& sortOrder() const;
    // As a click on the header of the key's column does.
    void clickHeader(PhotoSortKey key);

    // The photo ids of the rows in the table's order.
    QList<qint64> displayedPhotoIDs() const;
    // The ids a context menu at that row acts on, in the table's order: the
    // selected photos when the row is one of them, else the row's photo.
    QList<qint64> menuPhotoIDs(const QModelIndex& clicked) const;
    // The context menu for those ids, shown by contextMenuEvent. It takes
    // the first photo's models from its row: nothing is read to make it.
    PhotoTableMenu* makeMenu(const QList<qint64>& photoIDs);

    // Room for the thumbnails and the file names at their narrowest: a
    // window too narrow for that scrolls its content instead of cutting
    // the names short.
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // The first result of the photo list is in the table.
    void filled();
    // Open the viewer windows of these photos.
    void openPhotosRequested(const QList<qint64>& photoIDs);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void configureColumns();
    // The model's rows are the last photos in the last order.
    void photosArranged();
    void selectionEdited();
    void showPhotoSelection();
    QSet<qint64> selectedPhotoIDs() const;
    // The rows a menu at the clicked row is for; the selected rows. Both in
    // the table's order.
    QList<int> menuRows(const QModelIndex& clicked) const;
    QList<int> selectedRowsInOrder() const;
    QList<qint64> photoIDs(const QList<int>& rows) const;
    // Brings the column the header's keyboard focus is on into sight.
    void scrollToColumn(int column);
    void keepMinimumWidth(int column, int width);
    // An empty roll has nothing to scroll to: no horizontal scroll bar.
    void showScrollBarWithRows();

    AppContext& m_context;
    const std::optional<qint64> m_rollID;
    PhotoTableModel* m_model;
    PhotoThumbnailDelegate* m_thumbnails;
    PhotoDateDelegate* m_dates;
    QueryBinding<PhotoMetadata::Query>* m_query;
    bool m_filled = false;
    // Set while the table shows the activity manager's selection, so that
    // showing it is not taken for a user's edit, and while it hands the
    // user's edit over, so that the edit is not shown again.
    bool m_showingSelection = false;
};
