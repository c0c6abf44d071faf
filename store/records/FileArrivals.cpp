#include "FileArrivals.h"

#include <QHash>
#include <QSet>

#include <algorithm>

namespace FileArrivals {

namespace {

// How strongly a file's identity says it is a known one.
enum class Evidence {
    none,
    lookalike, // the same size and modification time, and no fingerprints to tell the contents
    likely, // the same device, inode, size and modification time; a birth time unknown
    contents, // the same size, modification time and fingerprint
    proof, // the same device, inode and birth time
};

bool sameInode(const FileIdentity& file, const FileIdentity& known)
{
    return file.stable && known.stable && file.device == known.device && file.inode == known.inode;
}

Evidence evidenceOf(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& known)
{
    if (!file || !known)
        return Evidence::none;
    // Another birth time is a reused inode: another file, which may still
    // be a copy of the one known (a folder restored from a backup).
    const bool bornKnown = file->born != 0 && known->born != 0;
    if (sameInode(*file, *known) && bornKnown && file->born == known->born)
        return Evidence::proof;
    // An empty file (one just made, its bytes still to come) looks like any;
    // one whose contents could not be read is not what a fingerprint was
    // recorded of until they are.
    if (file->size == 0 || !file->looksLike(*known) || (known->fingerprint && !file->fingerprint))
        return Evidence::none;
    if (file->fingerprint && known->fingerprint)
        return Evidence::contents;
    return sameInode(*file, *known) && !bornKnown ? Evidence::likely : Evidence::lookalike;
}

// Whether the file looks like what its name held: the same size and
// modification time and no fingerprint telling other contents, or nothing
// to compare with.
bool looksLike(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& known)
{
    return !file || !known || file->looksLike(*known);
}

// Whether the file is surely not the one known: the same size and time,
// but fingerprints that tell other contents (a look-alike renamed to its
// name), and no inode and birth time that say it is.
bool otherContents(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& known)
{
    return file && known && file->sameContentSignature(*known) && !file->looksLike(*known)
        && evidenceOf(file, known) != Evidence::proof;
}

// Where inodes are stable, a file of another inode is its own name's
// photo's by look only where no proof says otherwise: so it stays there,
// but does not keep a file from a photo its inode and birth time show.
bool isOwnByIdentity(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& named)
{
    const Evidence evidence = evidenceOf(file, named);
    return evidence != Evidence::none && !(evidence == Evidence::lookalike && file->stable);
}

// How strongly evidence counts against other candidates: a fingerprint that
// agrees does not outweigh another look-alike whose contents are unknown.
int strength(Evidence evidence)
{
    switch (evidence) {
    case Evidence::none:
        return 0;
    case Evidence::lookalike:
    case Evidence::contents:
        return 1;
    case Evidence::likely:
        return 2;
    case Evidence::proof:
        return 3;
    }
    return 0;
}

// A photo or kept values a file may be: photos are indexed from 0, kept
// values after them.
struct Candidate {
    qsizetype target = -1;
    Evidence evidence = Evidence::none;
};

class Decider {
public:
    Decider(const QList<Arriving>& listing, const QList<Arriving>& alsoThere, const QList<Known>& photos,
        const QList<Known>& kept, bool namesIgnoreCase)
        : m_listing(listing)
        , m_photos(photos)
        , m_kept(kept)
        , m_ignoreCase(namesIgnoreCase)
    {
        for (qsizetype index = 0; index < photos.size(); ++index)
            m_photosByName[key(photos[index].stored)].append(index);
        for (qsizetype index = 0; index < kept.size(); ++index)
            m_keptByName[key(kept[index].stored)].append(index);
        for (const Arriving& file : alsoThere)
            m_there.insert(key(file.stored), file.identity);
        for (const Arriving& file : listing)
            m_there.insert(key(file.stored), file.identity);
        m_named.resize(listing.size(), -1);
        for (qsizetype file = 0; file < listing.size(); ++file)
            m_named[file] = photoOfName(file);
    }

    Outcome decide()
    {
        const QList<Candidate> matches = uniqueMatches();
        QSet<qsizetype> taken; // photos and kept values a file has taken
        for (const Candidate& match : matches) {
            if (match.target >= 0)
                taken.insert(match.target);
        }
        Outcome outcome;
        outcome.decisions.resize(m_listing.size());
        for (qsizetype file = 0; file < m_listing.size(); ++file) {
            Decision& decision = outcome.decisions[file];
            const qsizetype named = m_named[file];
            const std::optional<FileIdentity>& identity = m_listing[file].identity;
            const bool namedIsOther = named >= 0
                && (otherContents(identity, m_photos[named].identity)
                    || (!looksLike(identity, m_photos[named].identity) && holdsAnotherPicture(file, named)));
            const bool namedStays = named >= 0 && !taken.contains(named) && !namedIsOther;
            if (named >= 0 && !taken.contains(named) && namedIsOther) {
                // The file is another picture: the photo's values are kept for
            // its own file, elsewhere or gone.
                outcome.displaced.append(m_photos[named].id);
                taken.insert(named);
            }
            if (matches[file].target >= 0) {
                const qsizetype target = matches[file].target;
                decision.kind = target < m_photos.size() ? Decision::Kind::moved : Decision::Kind::broughtBack;
                decision.known = known(target).id;
                if (namedStays)
                    outcome.displaced.append(m_photos[named].id);
            } else if (namedStays) {
                const Known& photo = m_photos[named];
                const bool same = photo.stored == m_listing[file].stored && photo.identity == m_listing[file].identity;
                decision.kind = same ? Decision::Kind::unchanged : Decision::Kind::recorded;
                decision.known = photo.id;
                taken.insert(named);
            } else if (const qsizetype kept = keptForName(file, taken); kept >= 0) {
                decision.kind = Decision::Kind::broughtBack;
                decision.known = m_kept[kept].id;
                taken.insert(m_photos.size() + kept);
            } else {
                decision.kind = Decision::Kind::fresh;
            }
            // Where names ignore case, photos of the name in another case
            // are of this file too: they give way to the one that stays.
            for (const qsizetype other : m_photosByName.value(key(m_listing[file].stored))) {
                if (other != named && !taken.contains(other)) {
                    outcome.displaced.append(m_photos[other].id);
                    taken.insert(other);
                }
            }
        }
        return outcome;
    }

private:
    QString key(const QString& stored) const { return m_ignoreCase ? stored.toCaseFolded() : stored; }

    const Known& known(qsizetype target) const
    {
        return target < m_photos.size() ? m_photos[target] : m_kept[target - m_photos.size()];
    }

    // The photo of the file's name: where names ignore case and several
    // photos have it in one case or another, the one its identity shows,
    // else the one of its exact spelling.
    qsizetype photoOfName(qsizetype file) const
    {
        const Arriving& arriving = m_listing[file];
        qsizetype best = -1;
        auto rank = [&](qsizetype photo) {
            return std::pair(int(evidenceOf(arriving.identity, m_photos[photo].identity)),
                m_photos[photo].stored == arriving.stored);
        };
        for (const qsizetype photo : m_photosByName.value(key(arriving.stored))) {
            if (best < 0 || rank(photo) > rank(best))
                best = photo;
        }
        return best;
    }

    // Whether the file holds the very contents of a photo or kept values
    // other than its name's photo: a copy of that picture (one of several,
    // where the match is not unique), not the name's scan saved again.
    bool holdsAnotherPicture(qsizetype file, qsizetype named) const
    {
        for (qsizetype target = 0; target < m_photos.size() + m_kept.size(); ++target) {
            if (target != named && evidenceOf(m_listing[file].identity, known(target).identity) == Evidence::contents)
                return true;
        }
        return false;
    }

    // Whether the photo's name holds its look-alike now.
    bool heldByName(qsizetype photo) const
    {
        const auto there = m_there.constFind(key(m_photos[photo].stored));
        return there != m_there.constEnd() && looksLike(*there, m_photos[photo].identity);
    }

    // What the file may be under another name, the strongest evidence
    // only; empty when the file is the photo of its own name by identity.
    QList<Candidate> candidatesOf(qsizetype file) const
    {
        const std::optional<FileIdentity>& identity = m_listing[file].identity;
        const qsizetype named = m_named[file];
        if (!identity || (named >= 0 && isOwnByIdentity(identity, m_photos[named].identity)))
            return {};
        const bool looksLikeOwn = named >= 0 && looksLike(identity, m_photos[named].identity);
        QList<Candidate> best;
        const qsizetype count = m_photos.size() + m_kept.size();
        for (qsizetype target = 0; target < count; ++target) {
            if (target == named)
                continue;
            const Evidence evidence = evidenceOf(identity, known(target).identity);
            if (evidence == Evidence::none)
                continue;
            // Where inodes are stable, size and time alone take a file from
            // another name only where its own name's photo does not look
            // like it: a file new to a name is no restored copy.
            if (evidence == Evidence::lookalike && identity->stable && named < 0)
                continue;
            // Less than proof never takes a photo from a name that still
            // holds its look-alike, nor takes a file from its own name's.
            if (evidence != Evidence::proof && (looksLikeOwn || (target < m_photos.size() && heldByName(target))))
                continue;
            if (!best.isEmpty() && strength(evidence) < strength(best.first().evidence))
                continue;
            if (!best.isEmpty() && strength(evidence) > strength(best.first().evidence))
                best.clear();
            best.append({target, evidence});
        }
        return best;
    }

    // For each file, the one photo or kept values it takes from another
    // name (target -1 for none): only where it has one candidate, and no
    // other file claims that one as strongly, its own name's file by
    // identity among them (a renamed scan its inode and birth time show
    // takes its photo from a copy restored beside it).
    QList<Candidate> uniqueMatches() const
    {
        QList<QList<Candidate>> candidates(m_listing.size());
        QHash<qsizetype, QList<int>> claims; // the strength of each claim on a target
        for (qsizetype file = 0; file < m_listing.size(); ++file) {
            candidates[file] = candidatesOf(file);
            for (const Candidate& candidate : std::as_const(candidates[file]))
                claims[candidate.target].append(strength(candidate.evidence));
            const qsizetype named = m_named[file];
            if (named >= 0 && isOwnByIdentity(m_listing[file].identity, m_photos[named].identity))
                claims[named].append(strength(evidenceOf(m_listing[file].identity, m_photos[named].identity)));
        }
        QList<Candidate> matches(m_listing.size());
        for (qsizetype file = 0; file < m_listing.size(); ++file) {
            if (candidates[file].size() != 1)
                continue;
            const Candidate& candidate = candidates[file].first();
            const int own = strength(candidate.evidence);
            const QList<int> others = claims.value(candidate.target);
            const bool strongest = std::ranges::all_of(others, [&](int claim) { return claim <= own; });
            if (strongest && others.count(own) == 1)
                matches[file] = candidate;
        }
        return matches;
    }

    // The values kept for the file's name, not taken by another file nor
    // kept for other contents (a file that does not look like them and
    // holds the very contents of another picture is that picture's copy):
    // the latest kept with the file's size, else the latest. A copy restored
    // from a backup has another identity, and a rescan may differ in size.
    qsizetype keptForName(qsizetype file, const QSet<qsizetype>& taken) const
    {
        const std::optional<FileIdentity>& identity = m_listing[file].identity;
        qsizetype best = -1;
        auto rank = [&](qsizetype kept) {
            const Known& values = m_kept[kept];
            const bool sameSize = identity && values.identity && values.identity->size == identity->size;
            return std::pair(sameSize, values.recency);
        };
        for (const qsizetype kept : m_keptByName.value(key(m_listing[file].stored))) {
            const qsizetype target = m_photos.size() + kept;
            if (taken.contains(target) || otherContents(identity, m_kept[kept].identity)
                || (!looksLike(identity, m_kept[kept].identity) && holdsAnotherPicture(file, target)))
                continue;
            if (best < 0 || rank(kept) > rank(best))
                best = kept;
        }
        return best;
    }

    const QList<Arriving>& m_listing;
    const QList<Known>& m_photos;
    const QList<Known>& m_kept;
    const bool m_ignoreCase;
    QHash<QString, QList<qsizetype>> m_photosByName;
    QHash<QString, QList<qsizetype>> m_keptByName;
    QHash<QString, std::optional<FileIdentity>> m_there;
    QList<qsizetype> m_named;
};

} // namespace

Outcome decide(const QList<Arriving>& listing, const QList<Arriving>& alsoThere, const QList<Known>& photos,
    const QList<Known>& kept, bool namesIgnoreCase)
{
    return Decider(listing, alsoThere, photos, kept, namesIgnoreCase).decide();
}

bool mayBe(const FileIdentity& file, const FileIdentity& known)
{
    return sameInode(file, known) || file.sameContentSignature(known);
}

Contents::Contents(const QList<Known>& photos, const QList<Known>& kept, bool namesIgnoreCase)
    : m_photos(photos)
    , m_kept(kept)
    , m_ignoreCase(namesIgnoreCase)
{
    for (qsizetype index = 0; index < photos.size() + kept.size(); ++index) {
        if (const std::optional<FileIdentity>& identity = known(index).identity) {
            m_bySignature[{identity->size, identity->modified}].append(index);
            if (identity->stable)
                m_byInode[{identity->device, identity->inode}].append(index);
        }
    }
}

const Known& Contents::known(qsizetype index) const
{
    return index < m_photos.size() ? m_photos[index] : m_kept[index - m_photos.size()];
}

QList<qsizetype> Contents::alike(const FileIdentity& identity) const
{
    return m_bySignature.value({identity.size, identity.modified});
}

std::optional<qint64> Contents::recorded(const Arriving& file) const
{
    if (!file.identity || file.identity->size == 0)
        return std::nullopt;
    const FileIdentity& identity = *file.identity;
    if (identity.stable) {
        for (const qsizetype index : m_byInode.value({identity.device, identity.inode})) {
            const std::optional<FileIdentity>& record = known(index).identity;
            if (record->fingerprint && identity.isUnchanged(*record))
                return record->fingerprint;
        }
        return std::nullopt;
    }
    const QList<qsizetype> same = alike(identity);
    if (same.size() != 1 || same.first() >= m_photos.size())
        return std::nullopt;
    const Known& photo = m_photos[same.first()];
    const bool ownName = m_ignoreCase ? photo.stored.compare(file.stored, Qt::CaseInsensitive) == 0
                                      : photo.stored == file.stored;
    return ownName ? photo.identity->fingerprint : std::nullopt;
}

bool Contents::decides(const Arriving& file) const
{
    if (!file.identity || file.identity->fingerprint || file.identity->size == 0 || recorded(file))
        return false;
    const FileIdentity& identity = *file.identity;
    bool fingerprinted = false;
    for (const qsizetype index : alike(identity)) {
        const FileIdentity& record = *known(index).identity;
        if (identity.isUnchanged(record))
            return false;
        fingerprinted = fingerprinted || record.fingerprint.has_value();
    }
    return fingerprinted;
}

} // namespace FileArrivals
