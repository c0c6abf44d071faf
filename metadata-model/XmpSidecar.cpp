#include "XmpSidecar.h"

#include <QFileInfo>

using namespace Qt::Literals::StringLiterals;

QString XmpSidecar::pathFor(const QString& imagePath)
{
    const QFileInfo info(imagePath);
    const QString name = info.fileName();
    const qsizetype dot = name.lastIndexOf(u'.');
    // A leading dot names a hidden file, not an extension.
    const QString base = dot > 0 ? name.left(dot) : name;
    const QString folder = imagePath.left(imagePath.size() - name.size());
    return folder + base + u".xmp"_s;
}
