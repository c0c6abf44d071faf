/*
 * Draws JPEG scans from numbered seeds, the seed choosing the colours, shapes and grain. The
 * distinct pictures are drawn and encoded in parallel, each task with its own image, generator and
 * file. The remaining names are filled by copying once all of those are saved, which spares
 * drawing and encoding them again.
 */
#include "ScanFolder.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QRandomGenerator>
#include <QtConcurrent>

#include <algorithm>

namespace {

QImage scanPicture(QSize size, int seed)
{
    QImage image(size, QImage::Format_RGB32);
    QPainter painter(&image);
    QRandomGenerator random(quint32(seed) + 1);
    QLinearGradient gradient(0, 0, size.width(), size.height());
    gradient.setColorAt(0, QColor::fromHsv(int(random.bounded(360)), 120, 200));
    gradient.setColorAt(1, QColor::fromHsv(int(random.bounded(360)), 160, 60));
    painter.fillRect(image.rect(), gradient);
    for (int shape = 0; shape < 400; ++shape) {
        painter.setPen(
            QPen(QColor::fromHsv(int(random.bounded(360)), 200, 220, 160), 1 + random.bounded(12)));
        painter.drawEllipse(QPoint(random.bounded(size.width()), random.bounded(size.height())),
            random.bounded(600), random.bounded(600));
    }
    // The painter has to let go of the image before its pixels are changed directly below.
    painter.end();
    // Film grain, row by row.
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            // From -12 to 11, one value for all three channels, so the grain changes brightness
            // more than hue. The clamp keeps 250 + 11 at 255; unclamped, qRgb would keep only the
            // low byte, 5.
            const int grain = int(random.bounded(24)) - 12;
            const QRgb pixel = line[x];
            line[x] = qRgb(std::clamp(qRed(pixel) + grain, 0, 255), std::clamp(qGreen(pixel) + grain, 0, 255),
                std::clamp(qBlue(pixel) + grain, 0, 255));
        }
    }
    return image;
}

QString scanPath(const QString& folder, int index)
{
    return QStringLiteral("%1/scan_%2.jpg").arg(folder).arg(index, 4, 10, QLatin1Char('0'));
}

} // namespace

QString makeScanFolder(const QString& folder, int count, int distinct, QSize size)
{
    QDir().mkpath(folder);
    QList<int> seeds;
    for (int seed = 0; seed < std::min(count, distinct); ++seed)
        seeds << seed;
    QtConcurrent::blockingMap(
        seeds, [&](int seed) { scanPicture(size, seed).save(scanPath(folder, seed), "JPEG", 90); });
    // With count 5 and distinct 2, scans 2, 3 and 4 are copies of 0, 1 and 0. `distinct` must be
    // at least 1 whenever this loop runs, as the remainder divides by it.
    for (int index = distinct; index < count; ++index)
        QFile::copy(scanPath(folder, index % distinct), scanPath(folder, index));
    return folder;
}
