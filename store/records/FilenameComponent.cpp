#include "FilenameComponent.h"

#include "FileNameSearch.h"

namespace FilenameComponent {

QString fromDefault(const QString& text)
{
    return FileNameSearch::comparable(text);
}

QString fromCustomName(const QString& text)
{
    return FileNameSearch::nameable(text);
}

SqlFilter makeAndModelSearch(const QString& filename)
{
    // The search term as the views cameraSearch and lensSearch form it.
    return {QStringLiteral("fnSearch(?, coalesce(\"customName\", \"make\" || \"model\"))"), {filename}};
}

} // namespace FilenameComponent
