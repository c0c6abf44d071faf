#include "OwnRewrites.h"

#include "StoredPath.h"
#include "WriteLeftovers.h"

#include <atomic>

namespace OwnRewrites {

namespace {

using Clock = std::chrono::steady_clock;

struct Expected {
    std::uint64_t write = 0;
    bool done = false;                     // the write of the scan returned
    std::optional<FileIdentity> identity;  // as the write left it, once done
    Clock::time_point since;               // expected, then written
};

struct Registry {
    std::mutex mutex;
    QHash<QString, Expected> scans; // by stored path
    Clock::time_point lastPurge;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

std::atomic<std::uint64_t> lastWrite{0};

// Forgets the scans expected or written long ago that no watch claimed
// (their events, should any still come, are then handled as anyone's); the
// caller holds the lock.
void purge(Registry& r, Clock::time_point now)
{
    if (now - r.lastPurge < unclaimedLifetime)
        return;
    r.lastPurge = now;
    r.scans.removeIf([now](const auto& scan) { return now - scan.value().since > unclaimedLifetime; });
}

// The scan `path` is the temporary file of, or an empty text.
QString scanOfTemporary(const QString& path)
{
    static const QString suffix = WriteLeftovers::exiftoolTempFile(QString());
    if (path.size() <= suffix.size() || !path.endsWith(suffix))
        return {};
    const QString scan = StoredPath::encode(path.chopped(suffix.size()));
    return WriteLeftovers::exiftoolTempFile(scan) == StoredPath::encode(path) ? scan : QString();
}

} // namespace

std::uint64_t newWrite()
{
    return ++lastWrite;
}

void expect(std::uint64_t write, const QStringList& scans)
{
    Registry& r = registry();
    const Clock::time_point now = Clock::now();
    std::lock_guard lock(r.mutex);
    purge(r, now);
    for (const QString& scan : scans)
        r.scans.insert(StoredPath::encode(scan), Expected{write, false, std::nullopt, now});
}

void written(const QString& scan)
{
    const std::optional<FileIdentity> identity = FileIdentity::of(scan);
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    const auto found = r.scans.find(StoredPath::encode(scan));
    if (found == r.scans.end())
        return;
    found->done = true;
    found->identity = identity;
    found->since = Clock::now();
}

void abandoned(const QString& scan)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    r.scans.remove(StoredPath::encode(scan));
}

bool isOwnTemporary(const QString& path)
{
    const QString scan = scanOfTemporary(path);
    if (scan.isEmpty())
        return false;
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    return r.scans.contains(scan);
}

bool claim(const QString& from, const QString& path, std::uint64_t* write)
{
    const QString to = StoredPath::encode(path);
    if (scanOfTemporary(from) != to)
        return false;
    Registry& r = registry();
    std::optional<Expected> expected;
    {
        std::lock_guard lock(r.mutex);
        const auto found = r.scans.constFind(to);
        if (found == r.scans.constEnd())
            return false;
        expected = *found;
        r.scans.erase(found);
    }
    // Looked at outside the lock: a stat. A scan changed again since its
    // write is anyone's change.
    if (expected->done && FileIdentity::of(to) != expected->identity)
        return false;
    if (write)
        *write = expected->write;
    return true;
}

} // namespace OwnRewrites
