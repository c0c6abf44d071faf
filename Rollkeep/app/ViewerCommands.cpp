/*
 * Keeps a viewer window's actions and title in step with the photo it shows. The view's
 * metadataShown signal re-evaluates the enabled state and then the title, while a change of the
 * view's title or of the writing state rebuilds the title alone. The roll is looked up afresh at
 * each trigger and never stored, so a command acts on the photo shown at that moment.
 */
#include "ViewerCommands.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "AppLog.h"
#include "FilmRollCommands.h"
#include "MetadataViewerWindow.h"
#include "PhotoMetadataView.h"

#include <QAction>
#include <QApplication>

using namespace Qt::StringLiterals;

// The window must not be null: it becomes the parent, so this object and its actions are destroyed
// with it and m_window cannot outlive its target.
ViewerCommands::ViewerCommands(AppContext& context, MetadataViewerWindow* window)
    : QObject(window)
    , m_context(context)
    , m_window(window)
    , m_writeMetadata(new QAction(u"Write Metadata"_s, this))
    , m_refreshFolder(new QAction(u"Refresh Folder"_s, this))
{
    m_writeMetadata->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    m_refreshFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_R));
    connect(m_writeMetadata, &QAction::triggered, this, &ViewerCommands::writeMetadata);
    connect(m_refreshFolder, &QAction::triggered, this, [this] {
        if (const std::optional<qint64> rollID = viewedRoll())
            FilmRollCommands::refreshRollFolder(m_context, *rollID, this);
    });
    auto* minimize = new QAction(u"Minimize"_s, this);
    minimize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    connect(minimize, &QAction::triggered, window, &QWidget::showMinimized);
    // A shortcut works only once its action is added to a widget.
    window->addActions({m_writeMetadata, m_refreshFolder, minimize});

    if (PhotoMetadataView* view = window->view()) {
        connect(view, &PhotoMetadataView::metadataShown, this, &ViewerCommands::applyEnabled);
        connect(view, &QWidget::windowTitleChanged, this, &ViewerCommands::showTitle);
    }
    connect(&context.activity, &ActivityManager::metadataWritingChanged, this, &ViewerCommands::showTitle);
    // Sets the first state, which no signal has announced yet.
    applyEnabled();
}

std::optional<qint64> ViewerCommands::viewedRoll() const
{
    const PhotoMetadataView* view = m_window->view();
    if (!view || !view->metadata().record())
        return std::nullopt;
    return view->metadata().record()->filmRoll.id;
}

void ViewerCommands::applyEnabled()
{
    const bool hasRoll = viewedRoll().has_value();
    for (QAction* action : {m_writeMetadata, m_refreshFolder})
        action->setEnabled(hasRoll);
    showTitle();
}

void ViewerCommands::writeMetadata()
{
    const std::optional<qint64> rollID = viewedRoll();
    if (!rollID)
        return;
    // The action stays enabled during a write, so a second request is caught here.
    if (m_context.activity.isWriting(rollID)) {
        qCInfo(lcRollkeepApp, "Roll %lld is already being written", static_cast<long long>(*rollID));
        QApplication::beep();
        return;
    }
    FilmRollCommands::writeRoll(m_context, *rollID);
}

void ViewerCommands::showTitle()
{
    const PhotoMetadataView* view = m_window->view();
    if (!view)
        return;
    // Starts from the view's own title, which is never altered here, so repeated calls cannot pile
    // up the suffix: "Photo" gains it during a write and is plain "Photo" again afterwards.
    QString title = view->windowTitle();
    if (m_context.activity.isWriting(viewedRoll()))
        title += u" \u2014 Writing Metadata\u2026"_s;
    m_window->setWindowTitle(title);
}
