/*
 * Looks the icon up at each call, so a later window icon counts.
 */
#include "RollkeepIcon.h"

#include <QGuiApplication>

QIcon rollkeepIcon()
{
    const QIcon windowIcon = QGuiApplication::windowIcon();
    if (!windowIcon.isNull())
        return windowIcon;
    return QIcon(QStringLiteral(":/rollkeep/editors/icons/rollkeep.svg"));
}
