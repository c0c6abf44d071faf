/*
 * Turns menu entries into calls on two collaborators. The open entries set state on the shared
 * activity object and leave the dialog to its observer, while import and export call the backup
 * transfer directly.
 */
#include "FileCommands.h"

#include "ActivityManager.h"
#include "FocusedEdit.h"
#include "ModelsBackupTransfer.h"

#include <QAction>
#include <QMenu>

using namespace Qt::StringLiterals;

FileCommands::FileCommands(ActivityManager& activity, ModelsBackupTransfer& backup, QObject* parent)
    : QObject(parent)
    , m_openImages(new QAction(u"Open Images\u2026"_s, this))
    , m_openImagesInNewRoll(new QAction(u"Open Images in New Roll\u2026"_s, this))
    , m_import(new QAction(u"Import\u2026"_s, this))
    , m_export(new QAction(u"Export\u2026"_s, this))
{
    m_openImages->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    m_openImagesInNewRoll->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_O));
    // The photo importer presents the file dialog while presentFileImporter is set.
    connect(m_openImages, &QAction::triggered, &activity, [&activity] {
        // The destination is set before the dialog is asked for, and both open entries write it,
        // so a choice left by the other entry does not carry over.
        activity.setAddImagesToNewRoll(false);
        activity.setPresentFileImporter(true);
    });
    connect(m_openImagesInNewRoll, &QAction::triggered, &activity, [&activity] {
        activity.setAddImagesToNewRoll(true);
        activity.setPresentFileImporter(true);
    });
    connect(m_import, &QAction::triggered, &backup, [&backup] {
        FocusedEdit::commit();
        backup.importModels();
    });
    connect(m_export, &QAction::triggered, &backup, [&backup] {
        // Without this, a value still being typed in the focused field could be missing from the
        // exported models.
        FocusedEdit::commit();
        backup.exportModels();
    });
}

void FileCommands::addTo(QMenu* menu)
{
    menu->addActions({m_openImages, m_openImagesInNewRoll});
    menu->addSeparator();
    menu->addActions({m_import, m_export});
}
