#pragma once

#include "Database.h"
#include "DatabaseQueue.h"
#include "EventLoopWaits.h"
#include "StoredPath.h"

#include <QImage>
#include <QString>

// A small scan written last into a watched roll's folder: the watch handles
// changes in order (the catch-up at its start first), so once the roll has
// the marker's photo, every change made before it is handled. Its name
// starts with "zz_marker", for checks to leave it out.
inline bool markerSeen(DatabaseQueue& queue, qint64 roll, const QString& folder, int number)
{
    const QString marker = folder + QStringLiteral("/zz_marker_%1.jpg").arg(number);
    QImage image(16, 16, QImage::Format_RGB32);
    image.fill(Qt::black);
    if (!image.save(marker, "JPEG"))
        return false;
    return eventually([&] {
        return queue.read([&](Database& db) {
            return db.scalar(QStringLiteral("SELECT count(*) FROM filmPhoto WHERE filmRollId = ? AND url = ?"),
                       {roll, StoredPath::encode(marker)})
                       .toInt()
                == 1;
        });
    });
}
