#include "FilenameComponent.h"

namespace FilenameComponent {

QString withoutSpaces(QString text)
{
    text.remove(u' ');
    return text;
}

SqlFilter makeAndModelSearch(const QString& filename)
{
    // The search term as the views cameraSearch and lensSearch form it.
    return {QStringLiteral("fnSearch(?, coalesce(\"customName\", \"make\" || \"model\"))"), {filename}};
}

} // namespace FilenameComponent
