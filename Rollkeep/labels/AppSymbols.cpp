#include "AppSymbols.h"

#include "TintedIconEngine.h"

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
    const QString resolved = symbolName(name, variant);
    // A filled form is ours: themes have none, and mixing a theme's outline
    // with our filled drawing would make a selected tab change style.
    if (resolved == name) {
        const QString theme = themeName(name);
        if (!theme.isEmpty() && QIcon::hasThemeIcon(theme))
            return QIcon::fromTheme(theme);
    }
    return QIcon(bundledPath(resolved));
}

QIcon appSymbolIcon(const QString& name, const QColor& tint, SymbolVariant variant)
{
    return QIcon(new TintedIconEngine(appSymbolIcon(name, variant), tint));
}
