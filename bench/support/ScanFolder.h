#pragma once

#include <QSize>
#include <QString>

// A folder of `count` real JPEG scans of `size` pixels, scan_0000.jpg on:
// `distinct` pictures with detail to decode (a gradient, shapes, lines and
// film grain), made on every processor, and copies of them under the other
// names. Returns the folder.
QString makeScanFolder(const QString& folder, int count, int distinct, QSize size);
