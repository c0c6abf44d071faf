/*
 * Filters the drag events of a view and swallows those whose data fails holdsOnlyImages; the
 * others pass on unaccepted, so the drop target still decides.
 */
#include "ImageDropGate.h"

#include "FilmPhoto.h"

#include <QAbstractScrollArea>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

ImageDropGate::ImageDropGate(QWidget* view)
    : QObject(view)
{
    view->installEventFilter(this);
    // Drag events over a scroll area arrive at its viewport, so that is watched too.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(view))
        area->viewport()->installEventFilter(this);
}

bool ImageDropGate::holdsOnlyImages(const QMimeData* data)
{
    if (!data || !data->hasUrls())
        return false;
    // One unsuitable item turns away the whole drag.
    for (const QUrl& url : data->urls()) {
        if (!url.isLocalFile())
            return false;
        const QFileInfo file(url.toLocalFile());
        if (!file.isFile() || !FilmPhoto::hasImageName(file.filePath()))
            return false;
    }
    return true;
}

bool ImageDropGate::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove:
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        if (holdsOnlyImages(drop->mimeData()))
            break;
        drop->ignore();
        // Returning true stops the event before the view and any filter installed earlier.
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
