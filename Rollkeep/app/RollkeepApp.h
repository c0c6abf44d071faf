#pragma once

#include "CustomsManager.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <map>
#include <memory>
#include <optional>

class ActivityManager;
class CatalogueFile;
class MainWindow;
class MenuBar;
class MetadataViewerWindow;
class Onboarding;
class QAction;
class QTimer;
class QuitSignals;
class QWidget;
class RollManager;
class RollTabCommands;
class SettingsWindow;
class SoftwareUpdateController;
class SoftwareUpdaterDelegate;
class UserDefaults;
struct AppContext;

// The application: start-up, and the windows every part of it opens.
//
// Constructing it is the whole of start-up, on the GUI thread, in this
// order: create the updater (its automatic checks start), take the default
// models (decoded once per process), make the updater's delegate
// (registering the beta default from the update channel), register the
// launch defaults, decide from them whether onboarding is shown, open and
// migrate the catalogue (starting the folder watchers of the rolls that have
// a folder), then create the activity state on the catalogue, reporting a
// catalogue that cannot be written or was made anew where one was used. When the
// constructor returns the catalogue is open; when it cannot be opened, the
// constructor throws the error and nothing is left open. Create it with the
// application object in place and its names set
// (setApplicationIdentity).
class RollkeepApp : public QObject {
    Q_OBJECT

public:
    explicit RollkeepApp(QObject* parent = nullptr);
    ~RollkeepApp() override;

    // The organisation and application names under which settings are kept.
    // Call before anything reads a setting or a standard path.
    static void setApplicationIdentity();

    SoftwareUpdateController& updater() const { return *m_updater; }
    // "Check for Updates…", in the application menu.
    QAction* checkForUpdatesAction() const { return m_checkForUpdatesAction; }
    UserDefaults& defaults() const { return *m_defaults; }
    RollManager& rollManager() const { return *m_rollManager; }
    ActivityManager& activityManager() const { return *m_activityManager; }
    AppContext& context() const { return *m_context; }

    // The default models, taken at start-up for the onboarding.
    const CustomsManager& importer() const { return m_importer; }
    // The main window's menus; none before the window is first shown.
    MenuBar* menuBar() const { return m_menuBar; }
    RollTabCommands* rollTabCommands() const { return m_rollTabs; }

    // Whether the first-run sheet is to be shown; decided at start-up.
    bool presentOnboarding() const { return m_presentOnboarding; }

    // Shows the main window (creating it the first time, restoring it when
    // minimised) and brings it forward; at the first showing, the
    // onboarding sheet when due.
    void showMainWindow();
    // Another start on this catalogue asked for the application: the main
    // window comes forward, as Ctrl+0 brings it.
    void answerAnotherStart();
    MainWindow* mainWindow() const { return m_mainWindow.get(); }
    Onboarding* onboardingSheet() const;

    // Shows the settings window, made on first use and kept.
    void showSettings();
    SettingsWindow* settingsWindow() const { return m_settingsWindow.get(); }

    // The viewer window of the photo: a new one, or the open one raised.
    // Without a photo the window shows "Missing Image". The new windows the
    // views ask for (ActivityManager::metadataViewerRequested) open in the
    // order asked, one per turn of the event loop: "Edit Metadata" on a
    // whole roll asks for dozens at once, and their first paints in one
    // turn would hold the loop for as long as they all take.
    MetadataViewerWindow* openMetadataViewer(std::optional<qint64> photoID);
    MetadataViewerWindow* metadataViewer(std::optional<qint64> photoID) const;

    // Ends the run as a logout or Ctrl+C asks (SIGTERM, SIGINT): the
    // writes in flight are interrupted, and the event loop ends with
    // status 0, so that everything is torn down in order.
    void quitOnSignal();

    // Whether a quit came while scans were being written: the windows are
    // closed and the run ends once the last roll is written.
    bool isFinishingWrites() const { return m_finishingWrites; }

Q_SIGNALS:
    // A quit came while scans are being written; the run ends once they
    // are. Another start on the catalogue is to be told so.
    void finishingWritesBeforeQuit();

protected:
    // Every way of quitting (Ctrl+Q, the last window closed, the session)
    // comes here as the application's quit request; closing the main window
    // while the welcome sheet is up is one too.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Takes the quit request: the edit pending in the focused field is
    // stored and the welcome sheet gives way (it is shown again at the next
    // start, as nothing marked it complete). While a roll is written the
    // request is held: true, and the run ends after the writes.
    bool holdQuit();
    void finishWritesThenQuit();
    // A catalogue that cannot be written is reported at once, naming what
    // refuses and why; a failed write later on shows the alert, naming the
    // catalogue and SQLite's reason, or that the catalogue was moved or
    // deleted meanwhile.
    void reportCatalogueWrites();
    // A start that found no catalogue where the last one was used made a
    // new, empty one: the alert says so and where. Notes the catalogue used.
    void reportCatalogueMadeAnew(bool catalogueFound);
    // The thumbnails of scans that change on disk are made anew.
    void followScansOnDisk();
    // A folder made into a roll (opened or dropped) that held scans whose
    // names cannot be read: the alert names them, to be renamed. So are the
    // photos of scans in subfolders that left their rolls at start.
    void reportScansLeftOut();
    void createActions();
    // Selects the roll selected when the application last ran, if it is
    // still in the catalogue, and keeps the choice from now on.
    void restoreSelectedRoll();
    // The shortcuts that must work from any of the application's windows.
    void addWindowActions(QWidget* window);
    // "Close Window" (Ctrl+W), for every window but the main one.
    void addCloseAction(QWidget* window);
    void presentOnboardingSheet();
    void queueMetadataViewer(std::optional<qint64> photoID);
    void openQueuedViewer();

    std::unique_ptr<SoftwareUpdateController> m_updater;
    CustomsManager m_importer;
    std::unique_ptr<SoftwareUpdaterDelegate> m_updaterDelegate;
    std::unique_ptr<UserDefaults> m_defaults;
    bool m_presentOnboarding = false;
    std::unique_ptr<RollManager> m_rollManager;
    std::unique_ptr<CatalogueFile> m_catalogueFile;
    std::unique_ptr<ActivityManager> m_activityManager;
    std::unique_ptr<AppContext> m_context;
    QuitSignals* m_quitSignals = nullptr;

    QAction* m_showMainWindowAction = nullptr;
    QAction* m_showSettingsAction = nullptr;
    QAction* m_checkForUpdatesAction = nullptr;
    QAction* m_quitAction = nullptr;
    RollTabCommands* m_rollTabs = nullptr;
    MenuBar* m_menuBar = nullptr;
    // Windows go before the state they show.
    std::unique_ptr<MainWindow> m_mainWindow;
    QPointer<Onboarding> m_onboardingSheet;
    std::unique_ptr<SettingsWindow> m_settingsWindow;
    std::map<std::optional<qint64>, QPointer<MetadataViewerWindow>> m_viewers;
    QList<std::optional<qint64>> m_viewerQueue;
    QTimer* m_viewerOpener = nullptr;
    bool m_finishingWrites = false;
};
