#pragma once

#include "PhotoMetadata.h"

#include <QList>
#include <QMenu>

#include <optional>

struct AppContext;
class PhotoMetadataMenu;

// The photo table's context menu for a set of photos: "Edit Metadata", the
// photo menu, the four resets of values back to the roll's, "Show in Folder"
// and "Remove from Roll". No entry is ever disabled. The database actions
// run on the database queue without waiting; a failure ends the action
// unseen, and each is one transaction, so nothing is half done. The first
// photo is the one whose models the photo menu shows checked.
class PhotoTableMenu : public QMenu
{
    Q_OBJECT

public:
    PhotoTableMenu(AppContext& context, const QList<qint64>& photoIDs,
        const std::optional<PhotoMetadata>& firstPhoto, QWidget* parent = nullptr);

    const QList<qint64>& photoIDs() const { return m_photoIDs; }
    PhotoMetadataMenu* photoMetadataMenu() const { return m_photoMenu; }
    // The entry with that text, for tests and keyboard navigation.
    QAction* action(const QString& text) const;

Q_SIGNALS:
    // "Edit Metadata": open the photos' viewers.
    void editMetadataRequested(const QList<qint64>& photoIDs);

private:
    AppContext& m_context;
    QList<qint64> m_photoIDs;
    PhotoMetadataMenu* m_photoMenu;
};
