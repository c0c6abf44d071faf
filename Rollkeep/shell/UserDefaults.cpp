/*
 * Gives typed access to persistent settings, with layered fallbacks and change signals that reach
 * the live instances of the process. A preference getter hands its key to read, which tries the
 * stored value, then the registered default, then the getter's own fallback, and takes the first
 * that parses. A setter goes through write, which stores the value and, if the getter's answer
 * changed, has the instances announce it. Registered defaults and the instance list share one
 * mutex, which must not be held while a getter runs.
 */
#include "UserDefaults.h"

#include <QHash>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QThread>

#include <optional>

namespace {

// The registration domain and the live instances, shared by the process.
struct Registry {
    QMutex mutex;
    QHash<QString, QVariant> registered;
    QList<UserDefaults*> instances;
};

Registry& registry()
{
    // Built on first use, so an instance constructed during static initialisation still finds it
    // ready.
    static Registry shared;
    return shared;
}

// Takes a real bool or exactly "true" or "false", since a text-based settings store hands back
// strings. Other spellings, such as "1" or "True", give nothing, and read moves on to its next
// source.
std::optional<bool> parseBool(const QVariant& value)
{
    if (value.typeId() == QMetaType::Bool)
        return value.toBool();
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString();
        if (text == u"true")
            return true;
        if (text == u"false")
            return false;
    }
    return std::nullopt;
}

// Text counts only when the whole of it is a number: "42" gives 42, "42px" gives nothing. A double
// is refused, not rounded.
std::optional<qint64> parseInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return value.toLongLong();
    case QMetaType::QString: {
        bool ok = false;
        const qint64 number = value.toString().toLongLong(&ok);
        return ok ? std::optional<qint64>(number) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<QString> parseText(const QVariant& value)
{
    if (value.typeId() == QMetaType::QString)
        return value.toString();
    return std::nullopt;
}

std::optional<QByteArray> parseBytes(const QVariant& value)
{
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return std::nullopt;
}

// The outer optional says whether the value could be read, the inner one is the setting itself.
// The explicit wrapping below keeps the two levels apart: 7 gives a filled outer holding 7,
// unreadable input an empty outer.
std::optional<std::optional<qint64>> parseRowID(const QVariant& value)
{
    if (const std::optional<qint64> number = parseInteger(value))
        return std::optional<qint64>(*number);
    return std::nullopt;
}

std::optional<FileSource> parseFileSource(const QVariant& value)
{
    // An empty optional equals none of the codes, so unreadable input falls through to the end
    // like an unknown code such as 4.
    const std::optional<qint64> code = parseInteger(value);
    if (code == 1)
        return FileSource::filmScanner;
    if (code == 2)
        return FileSource::reflectionPrintScanner;
    if (code == 3)
        return FileSource::digitalCamera;
    return std::nullopt;
}

std::optional<ViewerBackgroundColor> parseViewerBackgroundColor(const QVariant& value)
{
    const std::optional<QString> text = parseText(value);
    return text ? viewerBackgroundColorFromRawValue(*text) : std::nullopt;
}

std::optional<ApertureFormat::Style> parseApertureStyle(const QVariant& value)
{
    const std::optional<QString> text = parseText(value);
    return text ? ApertureFormat::styleFromRawValue(*text) : std::nullopt;
}

// Makes a parser for read that accepts both bounds and refuses what lies outside them.
auto integerIn(qint64 first, qint64 last)
{
    return [first, last](const QVariant& value) -> std::optional<int> {
        const std::optional<qint64> number = parseInteger(value);
        // The range is tested on the 64-bit number before it is narrowed; otherwise 4294967296
        // could turn into 0 and pass.
        if (number && *number >= first && *number <= last)
            return int(*number);
        return std::nullopt;
    };
}

} // namespace

// From here on, changes written through other instances are announced by this one too.
UserDefaults::UserDefaults(QObject* parent)
    : QObject(parent)
{
    QMutexLocker lock(&registry().mutex);
    registry().instances.append(this);
}

// Leaves the list so that later writes no longer pick up this pointer.
UserDefaults::~UserDefaults()
{
    QMutexLocker lock(&registry().mutex);
    registry().instances.removeOne(this);
}

// Fills the fallback layer in memory only; nothing goes to the stored settings. Calling it again
// puts these four keys back to the values below.
void UserDefaults::registerDefaults()
{
    QMutexLocker lock(&registry().mutex);
    QHash<QString, QVariant>& registered = registry().registered;
    registered.insert(fileSourceKey, 1);
    registered.insert(sortFilmBySpeedKey, true);
    registered.insert(viewerBackgroundColorKey, QStringLiteral("veryDark"));
    registered.insert(onboardingCompleteKey, false);
}

void UserDefaults::registerDefault(const QString& key, const QVariant& value)
{
    QMutexLocker lock(&registry().mutex);
    registry().registered.insert(key, value);
}

// An unregistered key gives an invalid QVariant, which the parsers refuse, so read ends at its own
// fallback. This takes the registry mutex, which is not recursive: a caller already holding it
// would deadlock.
QVariant UserDefaults::registeredDefault(const QString& key)
{
    QMutexLocker lock(&registry().mutex);
    return registry().registered.value(key);
}

// A value that does not parse counts as absent. With "9" stored for a tab limited to 0 to 3 and no
// default registered, both parses fail and keyDefault, 0, is returned.
template <typename T, typename Parse>
T UserDefaults::read(const QString& key, T keyDefault, Parse parse) const
{
    if (std::optional<T> stored = parse(m_settings.value(key)))
        return *stored;
    if (std::optional<T> registered = parse(registeredDefault(key)))
        return *registered;
    return keyDefault;
}

// The getter is compared before and after storing, so what counts is the effective value, not the
// stored one. If sorting by speed is unset and reads as true, writing true stores it but announces
// nothing.
template <typename T>
void UserDefaults::write(const QString& key, const QVariant& stored, T (UserDefaults::*getter)() const)
{
    const T before = (this->*getter)();
    m_settings.setValue(key, stored);
    if ((this->*getter)() == before)
        return;
    QList<UserDefaults*> instances;
    {
        // Copied under the lock and walked after its release: announcing runs getters and
        // connected slots, and these may take the same mutex.
        QMutexLocker lock(&registry().mutex);
        instances = registry().instances;
    }
    for (UserDefaults* instance : instances) {
        // Instances on this thread announce before the setter returns. Others do so from their own
        // thread's event loop, which has to be running for the signal to arrive.
        if (instance->thread() == QThread::currentThread())
            instance->announce(key);
        else
            QMetaObject::invokeMethod(instance, [instance, key] { instance->announce(key); }, Qt::QueuedConnection);
    }
}

// Each signal carries the value read at this moment, so a queued announcement may report a later
// write than the one that caused it. A key without a branch here is stored but emits nothing.
void UserDefaults::announce(const QString& key)
{
    if (key == fileSourceKey)
        Q_EMIT fileSourceChanged(fileSource());
    else if (key == sortFilmBySpeedKey)
        Q_EMIT sortFilmBySpeedChanged(sortFilmBySpeed());
    else if (key == viewerBackgroundColorKey)
        Q_EMIT viewerBackgroundColorChanged(viewerBackgroundColor());
    else if (key == onboardingCompleteKey)
        Q_EMIT onboardingCompleteChanged(onboardingComplete());
    else if (key == apertureStyleKey)
        Q_EMIT apertureStyleChanged(apertureStyle());
    else if (key == tabSelectionKey)
        Q_EMIT tabSelectionChanged(tabSelection());
    else if (key == inspectorTabSelectionKey)
        Q_EMIT inspectorTabSelectionChanged(inspectorTabSelection());
    else if (key == showInspectorKey)
        Q_EMIT showInspectorChanged(showInspector());
    else if (key == showViewControlsKey)
        Q_EMIT showViewControlsChanged(showViewControls());
    else if (key == mainWindowGeometryKey)
        Q_EMIT mainWindowGeometryChanged(mainWindowGeometry());
    else if (key == mainWindowSplitterKey)
        Q_EMIT mainWindowSplitterChanged(mainWindowSplitter());
    else if (key == selectedRollKey)
        Q_EMIT selectedRollChanged(selectedRoll());
    else if (key == usedCatalogueKey)
        Q_EMIT usedCatalogueChanged(usedCatalogue());
}

FileSource UserDefaults::fileSource() const
{
    return read(fileSourceKey, FileSource::filmScanner, parseFileSource);
}

void UserDefaults::setFileSource(FileSource fileSource)
{
    // The number stored is the enum's own, so it has to agree with the codes parseFileSource reads
    // back.
    write(fileSourceKey, int(fileSource), &UserDefaults::fileSource);
}

bool UserDefaults::sortFilmBySpeed() const
{
    return read(sortFilmBySpeedKey, true, parseBool);
}

void UserDefaults::setSortFilmBySpeed(bool bySpeed)
{
    write(sortFilmBySpeedKey, bySpeed, &UserDefaults::sortFilmBySpeed);
}

ViewerBackgroundColor UserDefaults::viewerBackgroundColor() const
{
    return read(viewerBackgroundColorKey, ViewerBackgroundColor::veryDark, parseViewerBackgroundColor);
}

void UserDefaults::setViewerBackgroundColor(ViewerBackgroundColor color)
{
    write(viewerBackgroundColorKey, rawValue(color), &UserDefaults::viewerBackgroundColor);
}

bool UserDefaults::onboardingComplete() const
{
    return read(onboardingCompleteKey, false, parseBool);
}

void UserDefaults::setOnboardingComplete(bool complete)
{
    write(onboardingCompleteKey, complete, &UserDefaults::onboardingComplete);
}

ApertureFormat::Style UserDefaults::apertureStyle() const
{
    return read(apertureStyleKey, ApertureFormat::Style::fStop, parseApertureStyle);
}

void UserDefaults::setApertureStyle(ApertureFormat::Style style)
{
    write(apertureStyleKey, ApertureFormat::rawValue(style), &UserDefaults::apertureStyle);
}

int UserDefaults::tabSelection() const
{
    // An index outside 0 to 3 counts as unset.
    return read(tabSelectionKey, 0, integerIn(0, 3));
}

void UserDefaults::setTabSelection(int tab)
{
    write(tabSelectionKey, tab, &UserDefaults::tabSelection);
}

int UserDefaults::inspectorTabSelection() const
{
    return read(inspectorTabSelectionKey, 0, integerIn(0, 2));
}

void UserDefaults::setInspectorTabSelection(int tab)
{
    write(inspectorTabSelectionKey, tab, &UserDefaults::inspectorTabSelection);
}

bool UserDefaults::showInspector() const
{
    return read(showInspectorKey, true, parseBool);
}

void UserDefaults::setShowInspector(bool show)
{
    write(showInspectorKey, show, &UserDefaults::showInspector);
}

bool UserDefaults::showViewControls() const
{
    return read(showViewControlsKey, true, parseBool);
}

void UserDefaults::setShowViewControls(bool show)
{
    write(showViewControlsKey, show, &UserDefaults::showViewControls);
}

QByteArray UserDefaults::mainWindowGeometry() const
{
    return read(mainWindowGeometryKey, QByteArray(), parseBytes);
}

void UserDefaults::setMainWindowGeometry(const QByteArray& geometry)
{
    write(mainWindowGeometryKey, geometry, &UserDefaults::mainWindowGeometry);
}

QByteArray UserDefaults::mainWindowSplitter() const
{
    return read(mainWindowSplitterKey, QByteArray(), parseBytes);
}

void UserDefaults::setMainWindowSplitter(const QByteArray& state)
{
    write(mainWindowSplitterKey, state, &UserDefaults::mainWindowSplitter);
}

std::optional<qint64> UserDefaults::selectedRoll() const
{
    return read(selectedRollKey, std::optional<qint64>(), parseRowID);
}

void UserDefaults::setSelectedRoll(std::optional<qint64> rollID)
{
    // No roll is stored as an invalid QVariant, which parseRowID refuses, so it reads back as none
    // unless a default is registered.
    write(selectedRollKey, rollID ? QVariant(*rollID) : QVariant(), &UserDefaults::selectedRoll);
}

QString UserDefaults::usedCatalogue() const
{
    return read(usedCatalogueKey, QString(), parseText);
}

void UserDefaults::setUsedCatalogue(const QString& path)
{
    write(usedCatalogueKey, path, &UserDefaults::usedCatalogue);
}

// A non-empty environment variable wins over the stored text; one that is set but empty is treated
// as unset. Registered defaults play no part, and with neither source the result is an empty
// string.
QString UserDefaults::deploymentSetting(const QString& environment, const QString& key) const
{
    const QString fromEnvironment = qEnvironmentVariable(environment.toLatin1().constData());
    if (!fromEnvironment.isEmpty())
        return fromEnvironment;
    return parseText(m_settings.value(key)).value_or(QString());
}

QString UserDefaults::influxServerURL() const
{
    return deploymentSetting(influxServerURLEnvironment, influxServerURLKey);
}

QString UserDefaults::influxOrganization() const
{
    return deploymentSetting(influxOrganizationEnvironment, influxOrganizationKey);
}

QString UserDefaults::influxToken() const
{
    return deploymentSetting(influxTokenEnvironment, influxTokenKey);
}
