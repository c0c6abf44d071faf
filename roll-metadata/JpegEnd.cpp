#include "JpegEnd.h"

#include "JpegSegmentReader.h"

#include <QFile>

bool JpegEnd::isMissing(const QString& path)
{
    QFile file(path);
    // Unbuffered: its start and its end are a few bytes each, and the
    // segment reader keeps a buffer of its own.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Unbuffered) || file.read(3) != QByteArrayLiteral("\xFF\xD8\xFF"))
        return false;
    // Nearly every JPEG ends with its end-of-image marker; only the others
    // (cut short, or with data after the image) are read through.
    if (file.size() >= 5 && file.seek(file.size() - 2) && file.read(2) == QByteArrayLiteral("\xFF\xD9"))
        return false;
    if (!file.seek(0))
        return false;

    // Segment after segment, each scan's coded data passed over (a
    // progressive JPEG has several scans), up to the end of the image.
    JpegSegmentReader reader(file);
    if (!reader.readStart())
        return false;
    for (;;) {
        switch (reader.next()) {
        case JpegSegmentReader::Step::fileEnds:
            return true;
        case JpegSegmentReader::Step::damaged:
            return false;
        case JpegSegmentReader::Step::marker:
            if (reader.marker() == JpegSegmentReader::endOfImage)
                return false;
            break;
        }
    }
}
