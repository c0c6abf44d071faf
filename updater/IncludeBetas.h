#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The setting "IncludeBetas": whether the user wants beta releases. Stored
// in the user's settings; when nothing valid is stored it reads as the
// default registered at launch (from the application's update channel), or
// false when none was registered. Registered defaults are never written.
//
// Every instance emits includeBetaReleasesChanged whenever the value read
// changes through setIncludeBetaReleases (from any instance or none), so
// views holding one follow at once. Instances belong to their thread; a
// change made on another arrives through the event loop.
class IncludeBetas : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool includeBetaReleases READ includeBetaReleases WRITE setIncludeBetaReleases NOTIFY
            includeBetaReleasesChanged)

public:
    static inline const QString includeBetaReleasesKey = QStringLiteral("IncludeBetas");

    explicit IncludeBetas(QObject* parent = nullptr);
    ~IncludeBetas() override;

    static bool includeBetaReleases();
    static void setIncludeBetaReleases(bool include);

    // For this process only; a value the user stored still wins.
    static void registerDefault(bool include);
    static std::optional<bool> registeredDefault();

Q_SIGNALS:
    void includeBetaReleasesChanged(bool include);
};
