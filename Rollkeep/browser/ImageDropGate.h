#pragma once

#include <QObject>

class QMimeData;
class QWidget;

// Lets through to a drop target only drags of image files: a drag whose
// items are not all local image files (a folder, a text file, a web link)
// is turned away before the target sees it. Installed on a view after its
// drop target, so that it is asked first.
class ImageDropGate : public QObject
{
    Q_OBJECT

public:
    // Guards `view` (and a scroll area's viewport); a child of `view`.
    explicit ImageDropGate(QWidget* view);

    static bool holdsOnlyImages(const QMimeData* data);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};
