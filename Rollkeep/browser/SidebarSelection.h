#pragma once

#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QSet>
#include <QString>

#include <optional>
#include <variant>

// One selectable row of a library list: a camera, a lens (with the camera it
// is listed under, when it is listed under one), a film stock, or a roll.
//
// Two selections are equal when they are the same kind with equal payloads;
// records compare field by field, so a selection made from a record stops
// equalling the record's row once any of its fields changes.
class SidebarSelection
{
public:
    enum class Kind { camera, lens, film, filmRoll };

    // The camera a lens row is listed under: absent for the Lenses tab's
    // rows; present (holding the camera's own optional id) under a camera.
    using ListedUnder = std::optional<std::optional<qint64>>;

    static SidebarSelection camera(RKCamera camera);
    static SidebarSelection lens(RKLens lens, ListedUnder listedUnder = std::nullopt);
    static SidebarSelection film(RKFilmStock film);
    static SidebarSelection filmRoll(std::optional<qint64> rollID);

    Kind kind() const;
    // The payload of the kind; absent for another kind.
    std::optional<RKCamera> cameraRecord() const;
    std::optional<RKLens> lensRecord() const;
    ListedUnder listedUnder() const;
    std::optional<RKFilmStock> filmRecord() const;
    std::optional<qint64> rollID() const;

    // The payload's id (the lens's own, whatever it is listed under); not
    // unique across kinds. -1 for a roll selection without a roll.
    qint64 id() const;
    // "make model" / "manufacturer name"; a roll's id in digits (empty
    // without a roll).
    QString description() const;

    friend bool operator==(const SidebarSelection&, const SidebarSelection&) = default;
    // The kind's index, then the whole payload (records by all their fields,
    // optional parts as a presence flag and the value).
    size_t hash(size_t seed) const;

    // What a delete confirmation removes: exactly the given rows (a row's
    // context menu), or the current selection of the tab on show (the
    // delete button).
    struct Delete
    {
        enum class Kind { items, selection };
        Kind kind = Kind::selection;
        QSet<SidebarSelection> items;

        static Delete ofItems(QSet<SidebarSelection> rows) { return {Kind::items, std::move(rows)}; }
        static Delete ofSelection() { return {}; }
        friend bool operator==(const Delete&, const Delete&) = default;
    };

private:
    struct LensRow
    {
        RKLens lens;
        ListedUnder listedUnder;
        friend bool operator==(const LensRow&, const LensRow&) = default;
    };
    struct RollRow
    {
        std::optional<qint64> id;
        friend bool operator==(const RollRow&, const RollRow&) = default;
    };

    explicit SidebarSelection(std::variant<RKCamera, LensRow, RKFilmStock, RollRow> payload);

    std::variant<RKCamera, LensRow, RKFilmStock, RollRow> m_payload;
};

inline size_t qHash(const SidebarSelection& selection, size_t seed = 0)
{
    return selection.hash(seed);
}
