#include "RollkeepApp.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "AppLog.h"
#include "CatalogueFile.h"
#include "CatalogueLocation.h"
#include "ComboBoxAccessibility.h"
#include "CommandShortcuts.h"
#include "ScreenFit.h"
#include "ContentView.h"
#include "CustomsManager.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "FilmRoll.h"
#include "FocusedEdit.h"
#include "FolderImporter.h"
#include "MainWindow.h"
#include "MenuBar.h"
#include "MenuKeyForwarding.h"
#include "MetadataViewerWindow.h"
#include "Onboarding.h"
#include "PhotoTable.h"
#include "QuitBound.h"
#include "QuitSignals.h"
#include "RollManager.h"
#include "RollTabCommands.h"
#include "RollView.h"
#include "SettingsWindow.h"
#include "SoftwareUpdateController.h"
#include "SoftwareUpdaterDelegate.h"
#include "ThumbnailCache.h"
#include "UserDefaults.h"
#include "ViewerCommands.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QFileInfo>
#include <QMenuBar>
#include <QTimer>

using namespace Qt::StringLiterals;

RollkeepApp::RollkeepApp(QObject* parent)
    : QObject(parent)
    , m_updater(std::make_unique<SoftwareUpdateController>())
    , m_defaults(std::make_unique<UserDefaults>())
{
    m_importer = CustomsManager::defaultModels();
    // Made before the launch defaults: it registers "IncludeBetas" from the
    // update channel.
    m_updaterDelegate = std::make_unique<SoftwareUpdaterDelegate>();
    m_updater->updater().setDelegate(m_updaterDelegate.get());
    UserDefaults::registerDefaults();
    m_presentOnboarding = !m_defaults->onboardingComplete();
    const QString cataloguePath = CatalogueLocation::databaseURL();
    const bool catalogueFound = QFileInfo::exists(cataloguePath);
    m_rollManager = std::make_unique<RollManager>(cataloguePath, false);
    m_catalogueFile = std::make_unique<CatalogueFile>(cataloguePath);
    m_activityManager = std::make_unique<ActivityManager>(m_rollManager->dbQueue());
    m_context = std::make_unique<AppContext>(
        AppContext{m_rollManager->dbQueue(), *m_rollManager, *m_activityManager, *m_defaults});
    reportCatalogueWrites();
    reportCatalogueMadeAnew(catalogueFound);
    // What is typed for the roll shown, or for its photos, is stored for
    // them before another roll's records take their place in the inspector
    // (the photo inspector gets them only once they are read).
    connect(m_activityManager.get(), &ActivityManager::selectedRollAboutToChange, this, &FocusedEdit::commit);
    followScansOnDisk();
    reportScansLeftOut();
    restoreSelectedRoll();
    createActions();
    m_viewerOpener = new QTimer(this);
    m_viewerOpener->setInterval(0);
    connect(m_viewerOpener, &QTimer::timeout, this, &RollkeepApp::openQueuedViewer);
    connect(m_activityManager.get(), &ActivityManager::metadataViewerRequested, this,
            &RollkeepApp::queueMetadataViewer);
    m_quitSignals = new QuitSignals(this);
    connect(m_quitSignals, &QuitSignals::received, this, &RollkeepApp::quitOnSignal);
    // What is left after the event loop (the teardown, a worker letting go
    // of the catalogue) has a bound too.
    connect(qApp, &QCoreApplication::aboutToQuit, this, [] { QuitBound::arm("the end of the event loop"); });
    qApp->installEventFilter(this);
}

RollkeepApp::~RollkeepApp()
{
    // The windows' last events come while the members go.
    qApp->removeEventFilter(this);
    for (auto& [photoID, viewer] : m_viewers)
        delete viewer.data();
}

void RollkeepApp::reportCatalogueWrites()
{
    DatabaseQueue& catalogue = m_rollManager->dbQueue();
    ActivityManager* activity = m_activityManager.get();
    // Said before the user edits anything: every edit would be dropped.
    std::optional<CatalogueFile::WriteRefusal> refusal = m_catalogueFile->writeRefusal();
    if (!refusal && catalogue.isReadOnly())
        refusal = CatalogueFile::WriteRefusal{catalogue.path(), u"SQLite could open it for reading only"_s};
    if (refusal) {
        const MetadataWriteError error
            = MetadataWriteError::catalogueReadOnly(catalogue.path(), refusal->refusing, refusal->reason);
        qCWarning(lcRollkeepApp, "%s", qUtf8Printable(error.description()));
        activity->reportError(error);
    }
    // SQLite refuses every write to a catalogue moved or deleted while
    // open as to a read-only one; the user is told what happened instead.
    connect(&catalogue, &DatabaseQueue::writeFailed, activity,
            [activity, &catalogue, file = m_catalogueFile.get()](const QString& reason) {
                if (file->isGone()) {
                    const MetadataWriteError error = MetadataWriteError::catalogueGone(catalogue.path());
                    qCWarning(lcRollkeepApp, "%s", qUtf8Printable(error.description()));
                    activity->reportError(error);
                    return;
                }
                activity->reportError(MetadataWriteError::catalogueWrite(catalogue.path(), reason));
            });
}

void RollkeepApp::reportCatalogueMadeAnew(bool catalogueFound)
{
    const QString catalogue = CatalogueLocation::resolved(m_rollManager->dbQueue().path());
    if (!catalogueFound && m_defaults->usedCatalogue() == catalogue) {
        const MetadataWriteError error = MetadataWriteError::catalogueMadeAnew(m_rollManager->dbQueue().path());
        qCWarning(lcRollkeepApp, "%s", qUtf8Printable(error.description()));
        m_activityManager->reportError(error);
    }
    m_defaults->setUsedCatalogue(catalogue);
}

void RollkeepApp::followScansOnDisk()
{
    // A scan written slowly (a scanner's 1 MB at a time) or rewritten by
    // another program keeps its photo: only the files tell that the
    // thumbnails are out of date. The watchers' thread posts to the cache.
    ThumbnailCache& thumbnails = ThumbnailCache::shared();
    connect(m_rollManager.get(), &RollManager::fileChangedOnDisk, &thumbnails, &ThumbnailCache::fileChangedOnDisk);
    connect(m_rollManager.get(), &RollManager::folderChangedOnDisk, &thumbnails, &ThumbnailCache::folderChangedOnDisk);
}

void RollkeepApp::reportScansLeftOut()
{
    ActivityManager* activity = m_activityManager.get();
    connect(m_rollManager.get(), &RollManager::scansLeftOut, activity,
            [activity](const QString& folder, const QStringList& names) {
                activity->reportError(MetadataWriteError::scansLeftOut(folder, names));
            });
    connect(m_rollManager.get(), &RollManager::photosLeftFromSubfolders, activity,
            [activity](const QString& folder, const QStringList& names) {
                activity->reportError(MetadataWriteError::subfolderScansLeft(folder, names));
            });
    connect(m_rollManager.get(), &RollManager::liveUpdatesOff, activity,
            [activity](qint64, const QString& folder, const QString& reason) {
                activity->reportError(MetadataWriteError::liveUpdatesOff(folder, reason));
            });
    // Such a roll's folder is read again whenever the roll is selected.
    connect(activity, &ActivityManager::selectedRollIDChanged, m_rollManager.get(),
            [manager = m_rollManager.get()](std::optional<qint64> rollID) { manager->readFolderIfLagging(rollID); });
}

void RollkeepApp::setApplicationIdentity()
{
    QCoreApplication::setOrganizationName(u"Rollkeep"_s);
    QCoreApplication::setOrganizationDomain(u"rollkeep.org"_s);
    QCoreApplication::setApplicationName(u"Rollkeep"_s);
}

void RollkeepApp::restoreSelectedRoll()
{
    if (const std::optional<qint64> rollID = m_defaults->selectedRoll()) {
        try {
            const bool stored = m_rollManager->dbQueue().read(
                [&](Database& database) { return FilmRoll::fetchOne(database, *rollID).has_value(); });
            if (stored)
                m_activityManager->setSelectedRollID(rollID);
        } catch (const std::exception& error) {
            qCWarning(lcRollkeepApp, "The last selected roll could not be read: %s", error.what());
        }
    }
    connect(m_activityManager.get(), &ActivityManager::selectedRollIDChanged, m_defaults.get(),
            &UserDefaults::setSelectedRoll);
}

void RollkeepApp::createActions()
{
    // The windows' commands run from their shortcuts whatever field has the
    // focus, a date field's "end of line" Ctrl+E included.
    CommandShortcuts::install();
    // Screen readers name a combo box by what it sets, not by its choice.
    ComboBoxAccessibility::install();
    // Every window opens inside the available area of its screen.
    ScreenFit::install();
    m_showMainWindowAction = new QAction(u"Rollkeep"_s, this);
    m_showMainWindowAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    connect(m_showMainWindowAction, &QAction::triggered, this, &RollkeepApp::showMainWindow);

    m_showSettingsAction = new QAction(u"Settings\u2026"_s, this);
    m_showSettingsAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    m_showSettingsAction->setMenuRole(QAction::PreferencesRole);
    connect(m_showSettingsAction, &QAction::triggered, this, &RollkeepApp::showSettings);

    m_checkForUpdatesAction = new QAction(u"Check for Updates\u2026"_s, this);
    m_checkForUpdatesAction->setMenuRole(QAction::ApplicationSpecificRole);
    connect(m_checkForUpdatesAction, &QAction::triggered, m_updater.get(), &SoftwareUpdateController::checkForUpdates);

    m_quitAction = new QAction(u"Quit Rollkeep"_s, this);
    m_quitAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    m_quitAction->setMenuRole(QAction::QuitRole);
    connect(m_quitAction, &QAction::triggered, qApp, &QCoreApplication::quit, Qt::QueuedConnection);

    m_rollTabs = new RollTabCommands(*m_activityManager, this);
}

void RollkeepApp::addWindowActions(QWidget* window)
{
    window->addActions({m_showMainWindowAction, m_showSettingsAction, m_quitAction});
    m_rollTabs->addTo(window);
}

void RollkeepApp::addCloseAction(QWidget* window)
{
    auto* close = new QAction(u"Close Window"_s, window);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    connect(close, &QAction::triggered, window, &QWidget::close);
    window->addAction(close);
}

void RollkeepApp::showMainWindow()
{
    const bool first = !m_mainWindow;
    if (first) {
        m_mainWindow = std::make_unique<MainWindow>(*m_context);
        m_menuBar = new MenuBar(*m_context, m_mainWindow.get(),
                                {m_showMainWindowAction, m_showSettingsAction, m_quitAction,
                                 m_checkForUpdatesAction, m_rollTabs});
        addWindowActions(m_mainWindow.get());
        // Start-up is over for the user once the selected roll's photos are listed.
        if (PhotoTable* table = m_mainWindow->contentView()->rollView()->table()) {
            connect(table, &PhotoTable::filled, this, [table] {
                qCInfo(lcRollkeepApp, "Main window lists the selected roll's %d photos",
                       table->model() ? table->model()->rowCount() : 0);
            }, Qt::SingleShotConnection);
        }
    }
    m_mainWindow->setWindowState(m_mainWindow->windowState() & ~Qt::WindowMinimized);
    m_mainWindow->show();
    m_mainWindow->raise();
    m_mainWindow->activateWindow();
    if (first && m_presentOnboarding)
        presentOnboardingSheet();
}

void RollkeepApp::answerAnotherStart()
{
    showMainWindow();
    qCInfo(lcRollkeepApp, "Brought the main window forward for another start on this catalogue");
}

void RollkeepApp::presentOnboardingSheet()
{
    m_onboardingSheet = Onboarding::present(*m_context, m_importer, new FolderImporter(*m_context),
                                            m_mainWindow.get());
    // The sheet does not block the main window, whose close button quits
    // while it is up; the window's content and menus wait for it instead.
    // Ctrl+Q quits from the sheet too.
    m_onboardingSheet->addAction(m_quitAction);
    // Guarded: the sheet also goes with the main window, after its content.
    const QPointer<QWidget> content = m_mainWindow->centralWidget();
    const QPointer<QMenuBar> menus = m_mainWindow->menuBar();
    content->setEnabled(false);
    menus->setEnabled(false);
    const auto enable = [content, menus] {
        if (content)
            content->setEnabled(true);
        if (menus)
            menus->setEnabled(true);
    };
    connect(m_onboardingSheet, &QDialog::finished, m_mainWindow.get(), enable);
    connect(m_onboardingSheet, &QObject::destroyed, m_mainWindow.get(), enable);
    // Shown once per run: dismissing it ends the request.
    connect(m_onboardingSheet, &QDialog::finished, this, [this] { m_presentOnboarding = false; });
}

Onboarding* RollkeepApp::onboardingSheet() const
{
    return m_onboardingSheet.data();
}

void RollkeepApp::showSettings()
{
    if (!m_settingsWindow) {
        m_settingsWindow = std::make_unique<SettingsWindow>(*m_context, m_updater->updater());
        addWindowActions(m_settingsWindow.get());
        addCloseAction(m_settingsWindow.get());
        new MenuKeyForwarding(m_settingsWindow.get(), *this);
    }
    m_settingsWindow->show();
    m_settingsWindow->raise();
    m_settingsWindow->activateWindow();
}

bool RollkeepApp::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == qApp && event->type() == QEvent::Quit)
        return holdQuit();
    // The sheet keeps its own two ways out, but the main window's close
    // button quits as at any other time.
    // isNull(), not the pointer itself: the main window hears of the sheet
    // going while the sheet is being destroyed, no longer an Onboarding.
    if (watched == m_mainWindow.get() && !m_onboardingSheet.isNull()) {
        if (event->type() == QEvent::Close)
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
        // The keyboard stays with the sheet, as with a sheet that blocks.
        if (event->type() == QEvent::WindowActivate) {
            QMetaObject::invokeMethod(this, [this] {
                if (m_onboardingSheet)
                    m_onboardingSheet->activateWindow();
            }, Qt::QueuedConnection);
        }
    }
    return QObject::eventFilter(watched, event);
}

bool RollkeepApp::holdQuit()
{
    if (m_finishingWrites)
        return true;
    FocusedEdit::commit();
    delete m_onboardingSheet.data();
    if (m_activityManager->metadataWriting().isEmpty())
        return false;
    finishWritesThenQuit();
    return true;
}

void RollkeepApp::finishWritesThenQuit()
{
    m_finishingWrites = true;
    qCInfo(lcRollkeepApp, "Quitting once the %lld rolls being written are written",
           static_cast<long long>(m_activityManager->metadataWriting().size()));
    Q_EMIT finishingWritesBeforeQuit();
    connect(m_activityManager.get(), &ActivityManager::metadataWritingChanged, this, [this] {
        if (!m_activityManager->metadataWriting().isEmpty())
            return;
        qCInfo(lcRollkeepApp, "The last roll is written; quitting");
        QCoreApplication::exit(0);
    });
    // A write that goes on is waited for, as the user was told; one whose
    // exiftool has stopped answering is not: with no window left, nothing
    // would show that the process stays, so it is cut short (each write logs
    // the scans it leaves unwritten) and the process ends within a bound.
    auto* silenceCheck = new QTimer(this);
    silenceCheck->setInterval(std::chrono::seconds(1));
    connect(silenceCheck, &QTimer::timeout, this, [this, silenceCheck] {
        if (!m_activityManager->hasSilentWrite())
            return;
        silenceCheck->stop();
        qCWarning(lcRollkeepApp, "exiftool has stopped answering while Rollkeep quits; the writes are cut short");
        QuitBound::arm("cutting short a write whose exiftool does not answer");
        m_activityManager->interruptWrites();
    });
    silenceCheck->start();
    // Nothing is left to look at or type into; a quit that comes from the
    // last of them closing is held as this one.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible())
            window->close();
    }
}

void RollkeepApp::quitOnSignal()
{
    m_activityManager->interruptWrites();
    QCoreApplication::exit(0);
}

MetadataViewerWindow* RollkeepApp::metadataViewer(std::optional<qint64> photoID) const
{
    const auto found = m_viewers.find(photoID);
    return found == m_viewers.end() ? nullptr : found->second.data();
}

void RollkeepApp::queueMetadataViewer(std::optional<qint64> photoID)
{
    // One already open only comes forward, at once.
    if (metadataViewer(photoID)) {
        openMetadataViewer(photoID);
        return;
    }
    m_viewerQueue.append(photoID);
    if (!m_viewerOpener->isActive())
        m_viewerOpener->start();
}

void RollkeepApp::openQueuedViewer()
{
    if (!m_viewerQueue.isEmpty())
        openMetadataViewer(m_viewerQueue.takeFirst());
    if (m_viewerQueue.isEmpty())
        m_viewerOpener->stop();
}

MetadataViewerWindow* RollkeepApp::openMetadataViewer(std::optional<qint64> photoID)
{
    MetadataViewerWindow* viewer = metadataViewer(photoID);
    if (!viewer) {
        viewer = new MetadataViewerWindow(*m_context, photoID);
        addWindowActions(viewer);
        addCloseAction(viewer);
        new ViewerCommands(*m_context, viewer);
        new MenuKeyForwarding(viewer, *this);
        m_viewers[photoID] = viewer;
        connect(viewer, &QObject::destroyed, this, [this, photoID] {
            const auto found = m_viewers.find(photoID);
            if (found != m_viewers.end() && found->second.isNull())
                m_viewers.erase(found);
        });
    }
    viewer->show();
    viewer->raise();
    viewer->activateWindow();
    return viewer;
}
