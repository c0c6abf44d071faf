/*
 * Lays out the sidebar, the roll view and the inspector in a splitter under a small toolbar, and
 * keeps them in step with the settings and the activity manager through signals. A new photo
 * selection changes the query of a binding, and the photos it delivers go on to the inspector. The
 * error alert and the create sheets open on requests held by the activity manager, and finishing
 * either one clears its request. Neither opens while the view is hidden, so showEvent looks at the
 * requests again.
 */
#include "ContentView.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "AppSymbols.h"
#include "CameraEditView.h"
#include "CollectionSidebar.h"
#include "ErrorAlertContent.h"
#include "FilmEditView.h"
#include "ForegroundStyle.h"
#include "InfluxLogger.h"
#include "LensEditView.h"
#include "MetaInspector.h"
#include "PlainMessageBox.h"
#include "RollView.h"
#include "UserDefaults.h"

#include <QHBoxLayout>
#include <QMessageBox>
#include <QShowEvent>
#include <QSplitter>
#include <QToolButton>
#include <QVBoxLayout>

ContentView::ContentView(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    // The inspector starts on the photos selected now, so a reopened window
    // shows the same photos as the one that was closed.
    , m_selectedPhotos(new QueryBinding<PhotoMetadata::SelectionQuery>(
          context.database, { context.activity.photoSelection() }, this))
    , m_sidebar(new CollectionSidebar(context))
    , m_rollView(new RollView(context))
    , m_inspector(new MetaInspector(context))
    , m_splitter(new QSplitter(Qt::Horizontal))
    , m_toggle(new QToolButton)
{
    setWindowTitle(QStringLiteral("Rollkeep"));

    m_sidebar->setMinimumWidth(sidebarMinimumWidth);
    m_inspector->setMinimumWidth(inspectorMinimumWidth);
    m_inspector->setMaximumWidth(inspectorMaximumWidth);
    // The order of adding fixes the indexes used by the stretch factors: 0 sidebar, 1 roll view, 2
    // inspector. It also gives these widgets, made without a parent, their owner.
    m_splitter->addWidget(m_sidebar);
    m_splitter->addWidget(m_rollView);
    m_splitter->addWidget(m_inspector);
    m_splitter->setChildrenCollapsible(false);
    // Only the roll view grows and shrinks with the window; the side columns keep their widths as
    // long as there is room.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setStretchFactor(2, 0);
    // These are weights as much as widths: they add up to 1200, and a splitter of another width
    // shares out the difference in proportion.
    m_splitter->setSizes({240, 600, inspectorIdealWidth});

    m_toggle->setText(QStringLiteral("Toggle Inspector"));
    m_toggle->setAccessibleName(QStringLiteral("Toggle Inspector"));
    m_toggle->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_toggle->setIcon(appSymbolIcon(QStringLiteral("sidebar.right"),
                                    foregroundColor(palette(), ForegroundLevel::secondary)));
    m_toggle->setAutoRaise(true);
    // The click only flips the setting. The inspector and the tooltip follow from
    // showInspectorChanged, as they do when the setting is changed elsewhere.
    connect(m_toggle, &QToolButton::clicked, this,
            [this] { m_context.defaults.setShowInspector(!m_context.defaults.showInspector()); });

    auto* toolbar = new QHBoxLayout;
    toolbar->setContentsMargins(6, 2, 6, 2);
    toolbar->addStretch();
    toolbar->addWidget(m_toggle);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addLayout(toolbar);
    column->addWidget(m_splitter, 1);

    connect(&m_context.defaults, &UserDefaults::showInspectorChanged, this, &ContentView::showInspector);
    connect(&m_context.activity, &ActivityManager::photoSelectionChanged, this, &ContentView::followPhotoSelection);
    // The inspector is filled from delivered results, not from followPhotoSelection, which only
    // changes what is asked for.
    connect(m_selectedPhotos, &QueryBindingBase::resultDelivered, this,
            [this] { m_inspector->setPhotos(m_selectedPhotos->value()); });
    connect(&m_context.activity, &ActivityManager::showErrorChanged, this, &ContentView::showErrorIfAsked);
    // A failure while the alert is up joins what it shows.
    connect(&m_context.activity, &ActivityManager::latestErrorChanged, this, &ContentView::showLatestError);
    connect(&m_context.activity, &ActivityManager::presentCreateCameraChanged, this,
            &ContentView::showCreateSheetIfAsked);
    connect(&m_context.activity, &ActivityManager::presentCreateLensChanged, this,
            &ContentView::showCreateSheetIfAsked);
    connect(&m_context.activity, &ActivityManager::presentCreateFilmChanged, this,
            &ContentView::showCreateSheetIfAsked);
    // The signal reports later changes only, so the starting state has to be applied by hand.
    showInspector();
}

void ContentView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The catalogue's size is sent each time the view comes on screen (not
    // when its window is merely restored); the outcome is only logged.
    if (!event->spontaneous())
        InfluxLogger::shared().logDatabase(m_context.activity);
    // Requests made while no main window was open are honoured once it shows.
    QMetaObject::invokeMethod(this, [this] {
        // Run from the event loop, so that no dialog is opened from inside the show event.
        showErrorIfAsked();
        showCreateSheetIfAsked();
    }, Qt::QueuedConnection);
}

void ContentView::showInspector()
{
    const bool shown = m_context.defaults.showInspector();
    m_inspector->setVisible(shown);
    m_toggle->setToolTip(shown ? QStringLiteral("Hide Inspector") : QStringLiteral("Show Inspector"));
}

void ContentView::followPhotoSelection()
{
    m_selectedPhotos->setQuery({ m_context.activity.photoSelection() });
}

// Works in both directions: it closes the alert once the flag or the error is gone, and otherwise
// opens one unless one is already up. A request that finds the view hidden is left standing for
// showEvent.
void ContentView::showErrorIfAsked()
{
    ActivityManager& activity = m_context.activity;
    if (!activity.showError() || !activity.latestError()) {
        if (m_errorAlert)
            m_errorAlert->close();
        return;
    }
    if (m_errorAlert || !isVisible())
        return;
    m_errorAlert = new QMessageBox(QMessageBox::Warning, QString(), QString(), QMessageBox::Ok, window());
    // The box was made without text and m_errorAlert is now set, which showLatestError needs
    // before it will fill anything in.
    showLatestError();
    m_errorAlert->setWindowModality(Qt::WindowModal);
    m_errorAlert->setAttribute(Qt::WA_DeleteOnClose);
    connect(m_errorAlert, &QDialog::finished, this, [this] {
        // Emptied before the flag changes, because setShowError can lead straight back into
        // showErrorIfAsked, which then finds no alert to close.
        m_errorAlert = nullptr;
        m_context.activity.setShowError(false);
    });
    m_errorAlert->open();
}

void ContentView::showLatestError()
{
    const ActivityManager& activity = m_context.activity;
    if (!m_errorAlert || !activity.latestError())
        return;
    // Every failure since the alert came up, not only the latest, so that a
    // second roll failing does not hide the first.
    const QList<MetadataWriteError> shown
        = activity.shownErrors().isEmpty() ? QList{*activity.latestError()} : activity.shownErrors();
    // The list holds at least one failure here, since the latest error stands in when no shown
    // errors are recorded.
    const ErrorAlertContent content = ErrorAlertContent::of(shown);
    m_errorAlert->setWindowTitle(content.title);
    setPlainMessage(*m_errorAlert, content.text, content.informativeText);
    m_errorAlert->setDetailedText(content.detailedText);
}

// Shows one sheet at a time, asking for camera, lens and film in that order. If a camera and a
// film are both waiting, the camera's sheet opens first, and the film's follows when it is
// finished.
void ContentView::showCreateSheetIfAsked()
{
    if (m_createSheet || !isVisible())
        return;
    ActivityManager& activity = m_context.activity;
    QDialog* sheet = nullptr;
    std::function<void()> clear;
    if (activity.presentCreateCamera()) {
        sheet = new CameraEditView(m_context, *activity.presentCreateCamera(), true, window());
        // The reference is to the context's activity manager, not to a local object, so it stays
        // valid after this function returns.
        clear = [&activity] { activity.setPresentCreateCamera(std::nullopt); };
    } else if (activity.presentCreateLens()) {
        sheet = new LensEditView(m_context, *activity.presentCreateLens(), true, window());
        clear = [&activity] { activity.setPresentCreateLens(std::nullopt); };
    } else if (activity.presentCreateFilm()) {
        sheet = new FilmEditView(m_context, *activity.presentCreateFilm(), true, window());
        clear = [&activity] { activity.setPresentCreateFilm(std::nullopt); };
    }
    if (!sheet)
        return;
    m_createSheet = sheet;
    sheet->setWindowModality(Qt::WindowModal);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    connect(sheet, &QDialog::finished, this, [this, clear] {
        // Must be empty before another sheet can open. If clear() already leads to the next one
        // through its change signal, the queued call below finds m_createSheet set and returns.
        m_createSheet = nullptr;
        clear();
        // Another request may have come while this sheet was up.
        QMetaObject::invokeMethod(this, &ContentView::showCreateSheetIfAsked, Qt::QueuedConnection);
    });
    sheet->open();
}
