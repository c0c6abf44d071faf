/*
 * Looks colours up by name in a constant table that holds one value for light and one for dark
 * palettes. index() hashes the table once, namedColor() finds the entry and picks the side, and
 * the palette overload lets isDarkPalette() make that choice. The accent functions go through the
 * same lookup and dereference its result, so their two names must stay in the table.
 */
#include "NamedColors.h"

#include <QHash>

#include <array>

namespace {

// The values carry no alpha; QColor::fromRgb() ignores that byte and gives an opaque colour.
struct Appearances
{
    const char16_t* name;
    QRgb light;
    QRgb dark;
};

// Light appearances are dark enough to read as text on a light window, dark
// ones light enough on a dark window.
constexpr std::array<Appearances, 35> table{{
    {u"AccentColor", 0xC2410C, 0xFB923C},
    {u"AccentColorSecondary", 0x0F766E, 0x2DD4BF},
    {u"FilmColor/CatLabs_X", 0x7A3E9D, 0xB57EDC},
    {u"FilmColor/CineStill_400D", 0xC96A12, 0xF0A35E},
    {u"FilmColor/CineStill_50D", 0xB88400, 0xF5C542},
    {u"FilmColor/CineStill_800T", 0xC0392B, 0xE8675A},
    {u"FilmColor/Fuji", 0x1E8B4C, 0x4CC47F},
    {u"FilmColor/Fuji_Astia", 0xC2185B, 0xF06292},
    {u"FilmColor/Fuji_Provia", 0x1565C0, 0x64A8F0},
    {u"FilmColor/Fuji_Velvia", 0x6A1B9A, 0xBA68C8},
    {u"FilmColor/Harmon_Azure", 0x0077B6, 0x48B5E8},
    {u"FilmColor/Harmon_Phoenix", 0xD35400, 0xF39C5A},
    {u"FilmColor/Harmon_PhoenixII", 0xB03A2E, 0xE57366},
    {u"FilmColor/Harmon_Red", 0xB71C1C, 0xEF5350},
    {u"FilmColor/Ilford_Delta_100", 0x3D6B99, 0x7FA8D1},
    {u"FilmColor/Ilford_Delta_3200", 0x8E2430, 0xD3606C},
    {u"FilmColor/Ilford_Delta_400", 0xA8741A, 0xE0AE55},
    {u"FilmColor/Ilford_FP4", 0x0B7A8A, 0x4CC3D2},
    {u"FilmColor/Ilford_HP5", 0x8A6D00, 0xD4B23A},
    {u"FilmColor/Ilford_Kentmere_100", 0x2E7D32, 0x66BB6A},
    {u"FilmColor/Ilford_Kentmere_200", 0x558B2F, 0x9CCC65},
    {u"FilmColor/Ilford_Kentmere_400", 0xAD1457, 0xEC5F9A},
    {u"FilmColor/Ilford_Ortho", 0x6D4C41, 0xA1887F},
    {u"FilmColor/Ilford_SFX", 0x37474F, 0x90A4AE},
    {u"FilmColor/Kodak", 0xB38600, 0xFFCC33},
    {u"FilmColor/LomoChrome_Metropolis", 0x4A5D23, 0x9BB068},
    {u"FilmColor/Rollei_Infrared", 0x880E4F, 0xE0609A},
    {u"FilmColor/Rollei_Ortho", 0x4E342E, 0xBCAAA4},
    {u"FilmColor/Rollei_RPX_100", 0x283593, 0x7986CB},
    {u"FilmColor/Rollei_RPX_25", 0x0D47A1, 0x5C9CE6},
    {u"FilmColor/Rollei_RPX_400", 0x1A237E, 0x9FA8DA},
    {u"FilmColor/Rollei_Retro_400S", 0xBF360C, 0xFF8A65},
    {u"FilmColor/Rollei_Retro_80S", 0xE65100, 0xFFB74D},
    {u"FilmColor/Rollei_Superpan", 0x33691E, 0xAED581},
    {u"FilmColor/Wolfen_NC500", 0x004D40, 0x4DB6AC},
}};

// Built on first use and kept for the run.
const QHash<QString, const Appearances*>& index()
{
    // The map stores pointers into table, which is constant and lives as long as the program, so
    // they stay valid.
    static const QHash<QString, const Appearances*> byName = [] {
        QHash<QString, const Appearances*> names;
        for (const Appearances& entry : table)
            names.insert(QString::fromUtf16(entry.name), &entry);
        return names;
    }();
    return byName;
}

} // namespace

// Compares text with window and not with a fixed threshold: a window of lightness 30 with text of
// 230 is dark. Equal lightness counts as light.
bool isDarkPalette(const QPalette& palette)
{
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

std::optional<QColor> namedColor(const QString& name, bool dark)
{
    // QHash::value() gives a null pointer for an unknown name, which becomes nullopt below.
    const Appearances* entry = index().value(name);
    if (!entry)
        return std::nullopt;
    return QColor::fromRgb(dark ? entry->dark : entry->light);
}

std::optional<QColor> namedColor(const QString& name, const QPalette& palette)
{
    return namedColor(name, isDarkPalette(palette));
}

// The order is that of the table, so a new entry belongs in its sorted place. Capitals sort before
// small letters: Rollei_RPX_400 precedes Rollei_Retro_400S.
QStringList namedColorNames()
{
    QStringList names;
    for (const Appearances& entry : table)
        names.append(QString::fromUtf16(entry.name));
    return names;
}

QColor accentColor(const QPalette& palette)
{
    return *namedColor(QStringLiteral("AccentColor"), palette);
}

QColor accentColorSecondary(const QPalette& palette)
{
    return *namedColor(QStringLiteral("AccentColorSecondary"), palette);
}
