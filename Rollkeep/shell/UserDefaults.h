#pragma once

#include "ApertureFormat.h"
#include "FileSource.h"
#include "ViewerBackgroundColor.h"

#include <QObject>
#include <QSettings>
#include <QString>
#include <QVariant>

#include <optional>

// The application's settings and remembered view state, typed, over the
// user's QSettings. Each key has one getter, one setter and one change signal.
//
// A read gives the stored value; when nothing is stored, or the stored value
// is not one the key can hold (another version wrote it, a hand edit), the
// default registered for this process, else the key's own default. Registered
// defaults live in the process only: they are never written to disk.
//
// Every instance of the process emits a key's change signal when any of them
// sets that key to a value that changes what it reads, so every open view
// follows a change at once. Instances belong to the GUI thread; a setter may
// be called from another thread, and the signals then arrive through the
// event loop.
class UserDefaults : public QObject {
    Q_OBJECT

public:
    static inline const QString fileSourceKey = QStringLiteral("fileSource");
    static inline const QString sortFilmBySpeedKey = QStringLiteral("sortFilmBySpeed");
    static inline const QString viewerBackgroundColorKey = QStringLiteral("viewerBackgroundColor");
    static inline const QString onboardingCompleteKey = QStringLiteral("onboardingComplete");
    static inline const QString apertureStyleKey = QStringLiteral("apertureStyle");
    static inline const QString tabSelectionKey = QStringLiteral("tabSelection");
    static inline const QString inspectorTabSelectionKey = QStringLiteral("inspectorTabSelection");
    static inline const QString showInspectorKey = QStringLiteral("showInspector");
    static inline const QString showViewControlsKey = QStringLiteral("ShowViewControls");
    static inline const QString mainWindowGeometryKey = QStringLiteral("MainWindowGeometry");
    static inline const QString mainWindowSplitterKey = QStringLiteral("MainWindowSplitter");
    static inline const QString selectedRollKey = QStringLiteral("SelectedRoll");
    static inline const QString usedCatalogueKey = QStringLiteral("UsedCatalogue");
    // The usage-metrics server (InfluxDB 2). Deployment settings the program
    // only reads: each comes from its environment variable when that is set,
    // else from the settings file; none has a default.
    static inline const QString influxServerURLKey = QStringLiteral("InfluxServerURL");
    static inline const QString influxOrganizationKey = QStringLiteral("InfluxOrganization");
    static inline const QString influxTokenKey = QStringLiteral("InfluxToken");
    static inline const QString influxServerURLEnvironment = QStringLiteral("ROLLKEEP_INFLUX_URL");
    static inline const QString influxOrganizationEnvironment = QStringLiteral("ROLLKEEP_INFLUX_ORG");
    static inline const QString influxTokenEnvironment = QStringLiteral("ROLLKEEP_INFLUX_TOKEN");

    explicit UserDefaults(QObject* parent = nullptr);
    ~UserDefaults() override;

    // The launch defaults, in one step: fileSource 1, sortFilmBySpeed true,
    // viewerBackgroundColor "veryDark", onboardingComplete false.
    static void registerDefaults();
    // One registered default (for keys whose default is decided at launch).
    static void registerDefault(const QString& key, const QVariant& value);
    // The registered default of `key`; an invalid QVariant when none.
    static QVariant registeredDefault(const QString& key);

    // The file source given to new rolls; filmScanner by default.
    FileSource fileSource() const;
    void setFileSource(FileSource fileSource);
    // Film stocks listed by speed (true, the default) or by name.
    bool sortFilmBySpeed() const;
    void setSortFilmBySpeed(bool bySpeed);
    ViewerBackgroundColor viewerBackgroundColor() const;
    void setViewerBackgroundColor(ViewerBackgroundColor color);
    bool onboardingComplete() const;
    void setOnboardingComplete(bool complete);
    // fStop by default.
    ApertureFormat::Style apertureStyle() const;
    void setApertureStyle(ApertureFormat::Style style);
    // The sidebar's tab, 0-3 (0 by default).
    int tabSelection() const;
    void setTabSelection(int tab);
    // The inspector's tab, 0-2 (0 by default).
    int inspectorTabSelection() const;
    void setInspectorTabSelection(int tab);
    bool showInspector() const;
    void setShowInspector(bool show);
    bool showViewControls() const;
    void setShowViewControls(bool show);
    // The main window's place and size (WindowGeometry::save) and its
    // splitter's sizes (QSplitter::saveState), as last left; empty at first.
    QByteArray mainWindowGeometry() const;
    void setMainWindowGeometry(const QByteArray& geometry);
    QByteArray mainWindowSplitter() const;
    void setMainWindowSplitter(const QByteArray& state);
    // The roll selected when the application last ran; none at first.
    std::optional<qint64> selectedRoll() const;
    void setSelectedRoll(std::optional<qint64> rollID);
    // The catalogue file the application last opened (its resolved path),
    // so that a start finding none there can tell that one went missing;
    // empty at first.
    QString usedCatalogue() const;
    void setUsedCatalogue(const QString& path);
    // The metrics server's base address, organisation and access token;
    // empty when not set. The token is a secret: never log or show it.
    QString influxServerURL() const;
    QString influxOrganization() const;
    QString influxToken() const;

Q_SIGNALS:
    void fileSourceChanged(FileSource fileSource);
    void sortFilmBySpeedChanged(bool bySpeed);
    void viewerBackgroundColorChanged(ViewerBackgroundColor color);
    void onboardingCompleteChanged(bool complete);
    void apertureStyleChanged(ApertureFormat::Style style);
    void tabSelectionChanged(int tab);
    void inspectorTabSelectionChanged(int tab);
    void showInspectorChanged(bool show);
    void showViewControlsChanged(bool show);
    void mainWindowGeometryChanged(const QByteArray& geometry);
    void mainWindowSplitterChanged(const QByteArray& state);
    void selectedRollChanged(std::optional<qint64> rollID);
    void usedCatalogueChanged(const QString& path);

private:
    template <typename T, typename Parse>
    T read(const QString& key, T keyDefault, Parse parse) const;
    template <typename T>
    void write(const QString& key, const QVariant& stored, T (UserDefaults::*getter)() const);
    // The environment variable's value when set and not empty, else the stored text.
    QString deploymentSetting(const QString& environment, const QString& key) const;
    // Emits the change signal of `key` with the value this instance reads.
    void announce(const QString& key);

    mutable QSettings m_settings;
};
