/*
 * Holds one of four payloads in a variant, and the active alternative alone decides the kind. The
 * static functions build a selection, the accessors return a copy of the matching payload or
 * nothing, and id, description and hash switch on kind. Selections are values and have no setters,
 * so one stored in a hash set keeps its hash.
 */
#include "SidebarSelection.h"

#include <QHashFunctions>

namespace {

// An optional part hashes as a presence flag, then the value when present.
template <typename T>
size_t hashOptional(const std::optional<T>& value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? qHash(*value, seed) : seed;
}

// Keeps three cases of a lens row apart: not listed under a camera hashes false; under a camera
// without an id, true then false; under camera 7, true, true and 7.
size_t hashOptional(const std::optional<std::optional<qint64>>& value, size_t seed)
{
    seed = qHashMulti(seed, value.has_value());
    return value ? hashOptional(*value, seed) : seed;
}

} // namespace

SidebarSelection::SidebarSelection(std::variant<RKCamera, LensRow, RKFilmStock, RollRow> payload)
    : m_payload(std::move(payload))
{
}

SidebarSelection SidebarSelection::camera(RKCamera camera)
{
    return SidebarSelection(std::move(camera));
}

SidebarSelection SidebarSelection::lens(RKLens lens, ListedUnder listedUnder)
{
    return SidebarSelection(LensRow{std::move(lens), listedUnder});
}

SidebarSelection SidebarSelection::film(RKFilmStock film)
{
    return SidebarSelection(std::move(film));
}

SidebarSelection SidebarSelection::filmRoll(std::optional<qint64> rollID)
{
    return SidebarSelection(RollRow{rollID});
}

SidebarSelection::Kind SidebarSelection::kind() const
{
    // The cast relies on the enumerators of Kind standing in the same order as the variant's
    // alternatives; reorder or extend both together.
    return Kind(m_payload.index());
}

std::optional<RKCamera> SidebarSelection::cameraRecord() const
{
    if (const auto* camera = std::get_if<RKCamera>(&m_payload))
        return *camera;
    return std::nullopt;
}

std::optional<RKLens> SidebarSelection::lensRecord() const
{
    if (const auto* row = std::get_if<LensRow>(&m_payload))
        return row->lens;
    return std::nullopt;
}

// Nothing is returned both for a lens outside a camera and for a selection that is no lens; kind
// tells them apart.
SidebarSelection::ListedUnder SidebarSelection::listedUnder() const
{
    if (const auto* row = std::get_if<LensRow>(&m_payload))
        return row->listedUnder;
    return std::nullopt;
}

std::optional<RKFilmStock> SidebarSelection::filmRecord() const
{
    if (const auto* film = std::get_if<RKFilmStock>(&m_payload))
        return *film;
    return std::nullopt;
}

// Nothing can mean another kind or a roll selection without a roll, so callers that care must
// check kind first.
std::optional<qint64> SidebarSelection::rollID() const
{
    if (const auto* row = std::get_if<RollRow>(&m_payload))
        return row->id;
    return std::nullopt;
}

// A record that has no id yet also gives -1, so two such records of one kind cannot be told apart
// by id.
qint64 SidebarSelection::id() const
{
    switch (kind()) {
    case Kind::camera:
        return std::get<RKCamera>(m_payload).id.value_or(-1);
    case Kind::lens:
        return std::get<LensRow>(m_payload).lens.id.value_or(-1);
    case Kind::film:
        return std::get<RKFilmStock>(m_payload).id.value_or(-1);
    case Kind::filmRoll:
        return std::get<RollRow>(m_payload).id.value_or(-1);
    }
    return -1;
}

QString SidebarSelection::description() const
{
    switch (kind()) {
    case Kind::camera:
        return std::get<RKCamera>(m_payload).description();
    case Kind::lens:
        return std::get<LensRow>(m_payload).lens.description();
    case Kind::film:
        return std::get<RKFilmStock>(m_payload).description();
    case Kind::filmRoll: {
        const std::optional<qint64> id = std::get<RollRow>(m_payload).id;
        return id ? QString::number(*id) : QString();
    }
    }
    return {};
}

size_t SidebarSelection::hash(size_t seed) const
{
    // Mixing in the kind first gives payloads of different kinds different seeds, even when their
    // contents would hash alike.
    seed = qHashMulti(seed, int(kind()));
    switch (kind()) {
    case Kind::camera:
        return qHash(std::get<RKCamera>(m_payload), seed);
    case Kind::lens: {
        const auto& row = std::get<LensRow>(m_payload);
        // The lens's hash becomes the seed for the second part, so the same lens under two cameras
        // normally hashes differently, in step with equality.
        return hashOptional(row.listedUnder, qHash(row.lens, seed));
    }
    case Kind::film:
        return qHash(std::get<RKFilmStock>(m_payload), seed);
    case Kind::filmRoll:
        return hashOptional(std::get<RollRow>(m_payload).id, seed);
    }
    return seed;
}
