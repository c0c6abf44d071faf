/*
 * Finds a film stock's colour by walking an ordered table whose rows test the manufacturer, then
 * the name, then the speed. The first row that passes gives a colour name, which namedColor then
 * turns into a colour for the palette. The overloads taking a stock end in the same three-argument
 * lookup, so a stock's colour name and its colour come from the same row. A stock that no row
 * takes yields an empty optional, which leaves the fallback to the caller.
 */
#include "FilmColor.h"

#include "NamedColors.h"
#include "RKFilmStock.h"

#include <array>
#include <optional>

namespace {

// Up to three alternatives; unused places are null.
using Texts = std::array<const char16_t*, 3>;

struct Row
{
    // Needs at least one entry: with every place null, contains finds no candidate and the row
    // matches nothing, whereas empty names match any name.
    Texts manufacturers;
    // The lookup tests only the first place for emptiness, so alternatives must start there.
    Texts names; // empty: any name
    std::optional<qint64> speed; // absent: any speed
    const char16_t* color;
};

bool contains(Texts texts, const QString& text)
{
    for (const char16_t* candidate : texts)
        if (candidate && text == QStringView(candidate))
            return true;
    return false;
}

// First match wins, so the three named Fujichrome stocks come before the
// row that gives every other Fuji stock the house colour.
const std::array<Row, 33>& rows()
{
    // The array size is written out, so it must grow with the table: a row beyond it does not
    // compile. A row without names takes every stock of its manufacturers that reaches it, so rows
    // for single names must stay above it.
    static const std::array<Row, 33> table{{
        {{u"Ilford"}, {u"Delta"}, 100, u"FilmColor/Ilford_Delta_100"},
        {{u"Ilford"}, {u"Delta"}, 400, u"FilmColor/Ilford_Delta_400"},
        {{u"Ilford"}, {u"Delta"}, 3200, u"FilmColor/Ilford_Delta_3200"},
        {{u"Ilford"}, {u"FP4", u"FP4 Plus"}, {}, u"FilmColor/Ilford_FP4"},
        {{u"Ilford"}, {u"SFX"}, {}, u"FilmColor/Ilford_SFX"},
        {{u"Ilford"}, {u"HP5", u"HP5 Plus"}, {}, u"FilmColor/Ilford_HP5"},
        {{u"Ilford"}, {u"Ortho", u"Ortho Plus"}, {}, u"FilmColor/Ilford_Ortho"},
        {{u"Ilford"}, {u"Kentmere Pan"}, 100, u"FilmColor/Ilford_Kentmere_100"},
        {{u"Ilford"}, {u"Kentmere Pan"}, 200, u"FilmColor/Ilford_Kentmere_200"},
        {{u"Ilford"}, {u"Kentmere Pan"}, 400, u"FilmColor/Ilford_Kentmere_400"},
        {{u"Harmon"}, {u"Phoenix"}, {}, u"FilmColor/Harmon_Phoenix"},
        {{u"Harmon"}, {u"Phoenix II"}, {}, u"FilmColor/Harmon_PhoenixII"},
        {{u"Harmon"}, {u"Red"}, {}, u"FilmColor/Harmon_Red"},
        {{u"Harmon"}, {u"Azure"}, {}, u"FilmColor/Harmon_Azure"},
        {{u"Kodak"}, {}, {}, u"FilmColor/Kodak"},
        {{u"Fujichrome"}, {u"Astia 100F"}, {}, u"FilmColor/Fuji_Astia"},
        {{u"Fujichrome"}, {u"Provia 100F"}, {}, u"FilmColor/Fuji_Provia"},
        {{u"Fujichrome"}, {u"Velvia 100"}, {}, u"FilmColor/Fuji_Velvia"},
        {{u"Fujichrome", u"Fuji", u"Fujifilm"}, {}, {}, u"FilmColor/Fuji"},
        {{u"CineStill"}, {u"50D", u"50DAYLIGHT"}, {}, u"FilmColor/CineStill_50D"},
        {{u"CineStill"}, {u"400D", u"400DYNAMIC"}, {}, u"FilmColor/CineStill_400D"},
        {{u"CineStill"}, {u"800T", u"800TUNGSTEN", u"BWXX"}, {}, u"FilmColor/CineStill_800T"},
        {{u"CatLABS"}, {u"X Film"}, {}, u"FilmColor/CatLabs_X"},
        {{u"Lomography"}, {u"LomoChrome Metropolis"}, {}, u"FilmColor/LomoChrome_Metropolis"},
        {{u"Rollei"}, {u"RPX"}, 25, u"FilmColor/Rollei_RPX_25"},
        {{u"Rollei"}, {u"RPX"}, 100, u"FilmColor/Rollei_RPX_100"},
        {{u"Rollei"}, {u"RPX"}, 400, u"FilmColor/Rollei_RPX_400"},
        {{u"Rollei"}, {u"Superpan"}, {}, u"FilmColor/Rollei_Superpan"},
        {{u"Rollei"}, {u"Ortho", u"Ortho Plus"}, {}, u"FilmColor/Rollei_Ortho"},
        {{u"Rollei"}, {u"Infrared"}, {}, u"FilmColor/Rollei_Infrared"},
        {{u"Rollei"}, {u"Retro"}, 80, u"FilmColor/Rollei_Retro_80S"},
        {{u"Rollei"}, {u"Retro"}, 400, u"FilmColor/Rollei_Retro_400S"},
        {{u"Wolfen"}, {u"NC500"}, {}, u"FilmColor/Wolfen_NC500"},
    }};
    return table;
}

} // namespace

std::optional<QString> filmColorName(const QString& manufacturer, const QString& name, qint64 speed)
{
    for (const Row& row : rows()) {
        if (!contains(row.manufacturers, manufacturer))
            continue;
        if (row.names[0] && !contains(row.names, name))
            continue;
        // Ilford Delta at 400 passes the first row's manufacturer and name but fails its speed of
        // 100, and the second row takes it. At 125 it fails all three Delta rows and ends without
        // a colour.
        if (row.speed && *row.speed != speed)
            continue;
        return QString::fromUtf16(row.color);
    }
    return std::nullopt;
}

std::optional<QString> filmColorName(const RKFilmStock& stock)
{
    return filmColorName(stock.manufacturer, stock.name, stock.speed);
}

std::optional<QColor> filmColor(const RKFilmStock& stock, const QPalette& palette)
{
    const std::optional<QString> name = filmColorName(stock);
    return name ? namedColor(*name, palette) : std::nullopt;
}
