/*
 * Reads and stores the beta setting and tells the live instances when it changes. They share one
 * registry, guarded by a mutex, which holds the default for this process and the list that
 * constructor and destructor keep up to date.
 */
#include "IncludeBetas.h"

#include "StoredFlag.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QSettings>
#include <QThread>

namespace {

struct Registry
{
    QMutex mutex;
    std::optional<bool> registered;
    QList<IncludeBetas*> instances;
};

Registry& registry()
{
    static Registry shared;
    return shared;
}

} // namespace

IncludeBetas::IncludeBetas(QObject* parent)
    : QObject(parent)
{
    QMutexLocker lock(&registry().mutex);
    registry().instances.append(this);
}

IncludeBetas::~IncludeBetas()
{
    QMutexLocker lock(&registry().mutex);
    registry().instances.removeOne(this);
}

bool IncludeBetas::includeBetaReleases()
{
    if (const std::optional<bool> stored = storedFlag(includeBetaReleasesKey))
        return *stored;
    return registeredDefault().value_or(false);
}

void IncludeBetas::setIncludeBetaReleases(bool include)
{
    // Read before the write, since the old value may come from the default. Storing false over a
    // default of false saves it but emits nothing.
    const bool before = includeBetaReleases();
    QSettings().setValue(includeBetaReleasesKey, include);
    if (include == before)
        return;
    // Copied so that the signals go out with the mutex released: it isn't recursive, and a slot
    // that creates an instance or reads the registered default would otherwise deadlock.
    QList<IncludeBetas*> instances;
    {
        QMutexLocker lock(&registry().mutex);
        instances = registry().instances;
    }
    for (IncludeBetas* instance : instances) {
        if (instance->thread() == QThread::currentThread())
            Q_EMIT instance->includeBetaReleasesChanged(include);
        else
            QMetaObject::invokeMethod(
                instance, [instance, include] { Q_EMIT instance->includeBetaReleasesChanged(include); },
                Qt::QueuedConnection);
    }
}

void IncludeBetas::registerDefault(bool include)
{
    QMutexLocker lock(&registry().mutex);
    registry().registered = include;
}

std::optional<bool> IncludeBetas::registeredDefault()
{
    QMutexLocker lock(&registry().mutex);
    return registry().registered;
}
