#include "AppSymbols.h"

#include "TintedIconEngine.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>

namespace {

QString bundledPath(const QString& name)
{
    return QStringLiteral(":/rollkeep/labels/icons/%1.svg").arg(name);
}

// Theme icons (freedesktop names; the symbolic forms first, which themes
// draw as flat glyphs like the bundled ones). Symbols missing here, and the
// application's own artwork, always come from the bundle.
QString themeName(const QString& name)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("folder"), QStringLiteral("folder-symbolic")},
        {QStringLiteral("camera"), QStringLiteral("camera-photo-symbolic")},
        {QStringLiteral("photo"), QStringLiteral("image-x-generic-symbolic")},
        {QStringLiteral("archivebox"), QStringLiteral("package-x-generic-symbolic")},
        {QStringLiteral("plus"), QStringLiteral("list-add-symbolic")},
        {QStringLiteral("minus"), QStringLiteral("list-remove-symbolic")},
    };
    return names.value(name);
}

// The icons made so far, by symbol name and by tinted symbol: made once and
// kept, so each keeps its drawings for the list rows that draw it again and
// again. GUI thread only; emptied when the application ends, before the
// graphics system goes.
struct MadeIcons
{
    QHash<QString, QIcon> plain;
    QHash<QString, QIcon> tinted;
};

MadeIcons& madeIcons()
{
    static MadeIcons made = [] {
        qAddPostRoutine([] {
            madeIcons().plain.clear();
            madeIcons().tinted.clear();
        });
        return MadeIcons();
    }();
    return made;
}

QIcon loadIcon(const QString& name, const QString& resolved)
{
    // A filled form is ours: themes have none, and mixing a theme's outline
    // with our filled drawing would make a selected tab change style.
    if (resolved == name) {
        const QString theme = themeName(name);
        if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
            return QIcon::fromTheme(theme);
    }
    return QIcon(bundledPath(resolved));
}

} // namespace

bool hasBundledSymbol(const QString& name)
{
    return QFile::exists(bundledPath(name));
}

QString symbolName(const QString& name, SymbolVariant variant)
{
    if (variant == SymbolVariant::fill) {
        const QString filled = name + QStringLiteral(".fill");
        if (hasBundledSymbol(filled))
            return filled;
    }
    return name;
}

QIcon appSymbolIcon(const QString& name, SymbolVariant variant)
{
    QHash<QString, QIcon>& made = madeIcons().plain;
    const QString resolved = symbolName(name, variant);
    if (const auto found = made.constFind(resolved); found != made.cend())
        return *found;
    QIcon icon = loadIcon(name, resolved);
    made.insert(resolved, icon);
    return icon;
}

QIcon appSymbolIcon(const QString& name, const QColor& tint, SymbolVariant variant)
{
    QHash<QString, QIcon>& made = madeIcons().tinted;
    const QString key = symbolName(name, variant) + QLatin1Char('|') + QString::number(tint.rgba(), 16);
    if (const auto found = made.constFind(key); found != made.cend())
        return *found;
    QIcon icon(new TintedIconEngine(appSymbolIcon(name, variant), tint));
    made.insert(key, icon);
    return icon;
}

