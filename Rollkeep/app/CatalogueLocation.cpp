/*
 * Builds the catalogue's path under the user's data folder, and gives a path one spelling by
 * resolving its folder.
 */
#include "CatalogueLocation.h"

#include "FileUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <filesystem>
#include <system_error>

using namespace Qt::StringLiterals;

QString CatalogueLocation::databaseURL()
{
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (dataFolder.isEmpty())
        throw FileAccessError(u"~/.local/share"_s, u"The user's data folder is unknown."_s);
    const QString folder = dataFolder + u"/Rollkeep"_s;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(QFile::encodeName(folder).toStdString()), error);
    if (error)
        throw FileAccessError(folder, QString::fromLocal8Bit(error.message()));
    return folder + u"/Rollkeep.db"_s;
}

QString CatalogueLocation::resolved(const QString& cataloguePath)
{
    const QFileInfo catalogue(cataloguePath);
    // Only the folder is resolved, so the catalogue itself need not exist yet, and a file name
    // that is a link stays. With /a a link to /b, /a/Rollkeep.db becomes /b/Rollkeep.db. A missing
    // folder resolves to empty text.
    const QString folder = QFileInfo(catalogue.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? catalogue.absoluteFilePath() : folder + u'/' + catalogue.fileName();
}
