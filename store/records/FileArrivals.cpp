#include "FileArrivals.h"

#include <QHash>
#include <QSet>

namespace FileArrivals {

namespace {

// How strongly a file's identity says it is a known one.
enum class Evidence {
    none,
    signature, // the same size and modification time, on a volume without stable inodes, and no
               // fingerprint of the contents telling another file
    likely, // the same device, inode, size and modification time; a birth time unknown
    proof, // the same device, inode and birth time
};

Evidence evidenceOf(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& known)
{
    if (!file || !known || file->stable != known->stable)
        return Evidence::none;
    if (!file->stable) {
        const bool otherContents = file->fingerprint && known->fingerprint && file->fingerprint != known->fingerprint;
        return file->sameContentSignature(*known) && !otherContents ? Evidence::signature : Evidence::none;
    }
    if (file->device != known->device || file->inode != known->inode)
        return Evidence::none;
    if (file->born != 0 && known->born != 0)
        return file->born == known->born ? Evidence::proof : Evidence::none;
    return file->sameContentSignature(*known) ? Evidence::likely : Evidence::none;
}

// Whether the file looks like what its name held: the same size and
// modification time, or nothing to compare with.
bool looksLike(const std::optional<FileIdentity>& file, const std::optional<FileIdentity>& known)
{
    return !file || !known || file->sameContentSignature(*known);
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
            const bool namedStays = named >= 0 && !taken.contains(named);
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
        if (!identity || (named >= 0 && evidenceOf(identity, m_photos[named].identity) != Evidence::none))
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
            // Less than proof never takes a photo from a name that still
            // holds its look-alike, nor takes a file from its own name's.
            if (evidence != Evidence::proof && (looksLikeOwn || (target < m_photos.size() && heldByName(target))))
                continue;
            if (!best.isEmpty() && evidence < best.first().evidence)
                continue;
            if (!best.isEmpty() && evidence > best.first().evidence)
                best.clear();
            best.append({target, evidence});
        }
        return best;
    }

    // For each file, the one photo or kept values it takes from another
    // name (target -1 for none): only where it has one candidate, and no
    // other file claims that one, its own name's file by identity among them.
    QList<Candidate> uniqueMatches() const
    {
        QList<QList<Candidate>> candidates(m_listing.size());
        QHash<qsizetype, int> claims;
        for (qsizetype file = 0; file < m_listing.size(); ++file) {
            candidates[file] = candidatesOf(file);
            for (const Candidate& candidate : std::as_const(candidates[file]))
                ++claims[candidate.target];
            const qsizetype named = m_named[file];
            if (named >= 0 && evidenceOf(m_listing[file].identity, m_photos[named].identity) != Evidence::none)
                ++claims[named];
        }
        QList<Candidate> matches(m_listing.size());
        for (qsizetype file = 0; file < m_listing.size(); ++file) {
            if (candidates[file].size() == 1 && claims.value(candidates[file].first().target) == 1)
                matches[file] = candidates[file].first();
        }
        return matches;
    }

    // The values kept for the file's name, not taken by another file: the
    // latest kept with the file's size, else the latest. A copy restored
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
            if (!taken.contains(m_photos.size() + kept) && (best < 0 || rank(kept) > rank(best)))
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
    if (file.stable && known.stable)
        return file.device == known.device && file.inode == known.inode;
    return !file.stable && !known.stable && file.sameContentSignature(known);
}

} // namespace FileArrivals
