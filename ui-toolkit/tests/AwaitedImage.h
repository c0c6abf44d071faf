#pragma once

#include <QFuture>
#include <QImage>
#include <QTest>

// The image a thumbnail cache's future gives, waited for with a limit while
// the event loop runs; a null image when none came in time.
inline QImage awaited(QFuture<QImage> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 10000))
        return {};
    return future.result();
}
