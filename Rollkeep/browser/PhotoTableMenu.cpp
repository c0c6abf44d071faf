/*
 * Fills the menu once, in the constructor, and wires its entries to their work. "Edit Metadata"
 * only emits a signal with the ids kept in the menu. The resets, the folder entry and the removal
 * carry their own copies of the ids to the database queue or the roll manager, so their work needs
 * nothing from the menu once started.
 */
#include "PhotoTableMenu.h"

#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FileManagerReveal.h"
#include "FilmPhoto.h"
#include "MenuText.h"
#include "PhotoColumnEdit.h"
#include "PhotoMetadataMenu.h"
#include "RollManager.h"
#include "ViewSupport.h"

#include <QCoreApplication>

namespace {

QList<std::optional<qint64>> optionalIDs(const QList<qint64>& ids)
{
    QList<std::optional<qint64>> result;
    result.reserve(ids.size());
    for (qint64 id : ids)
        result.append(id);
    return result;
}

} // namespace

PhotoTableMenu::PhotoTableMenu(AppContext& context, const QList<qint64>& photoIDs,
    const std::optional<PhotoMetadata>& firstPhoto, QWidget* parent)
    : QMenu(parent)
    , m_context(context)
    , m_photoIDs(photoIDs)
{
    const QList<std::optional<qint64>> ids = optionalIDs(photoIDs);
    connect(addAction(menuText(localized(QStringLiteral("Edit Metadata")))), &QAction::triggered, this,
        [this] { Q_EMIT editMetadataRequested(m_photoIDs); });
    m_photoMenu = new PhotoMetadataMenu(context, ids, firstPhoto, this);
    addSeparator();

    DatabaseQueue* queue = &context.database;
    // The outer lambda may capture by reference because it runs only inside the constructor; the
    // inner one outlives it and so copies what it needs.
    const auto addReset = [&](const QString& title, FilmPhoto::Columns column) {
        connect(addAction(menuText(localized(title))), &QAction::triggered, this,
            [queue, ids, column] { PhotoColumnEdit::resetValue(column, ids, *queue); });
    };
    addReset(QStringLiteral("Reset Focal Length"), FilmPhoto::Columns::focalLength);
    addReset(QStringLiteral("Reset Shutter Speed"), FilmPhoto::Columns::shutterSpeed);
    addReset(QStringLiteral("Reset Aperture"), FilmPhoto::Columns::aperture);
    addReset(QStringLiteral("Reset Capture Date"), FilmPhoto::Columns::captureDate);
    addSeparator();

    connect(addAction(menuText(localized(QStringLiteral("Show in Folder")))), &QAction::triggered, this, [queue, ids] {
        // The continuation is bound to the application object, not the menu: it runs on the GUI
        // thread, even if the menu is gone by then.
        queue->readAsync([ids](Database& database) { return FilmPhoto::fileURLs(database, ids); })
            .then(qApp, [](const QStringList& paths) { FileManagerReveal::showItems(paths); });
    });
    RollManager* rollManager = &context.rollManager;
    connect(addAction(menuText(localized(QStringLiteral("Remove from Roll")))), &QAction::triggered, this,
        [rollManager, ids] { rollManager->deleteImages(ids); });
}

QAction* PhotoTableMenu::action(const QString& text) const
{
    // Compares after menuText but without localized, so the caller passes the title already
    // localized. Entries inside submenus are not searched.
    for (QAction* entry : actions()) {
        if (entry->text() == menuText(text))
            return entry;
    }
    return nullptr;
}
