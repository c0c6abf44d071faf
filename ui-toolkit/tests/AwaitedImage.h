#pragma once

#include <QFuture>
#include <QImage>
#include <QTest>

// The image a thumbnail cache's future gives, waited for while the event loop
// runs; a null image when none came. The limit only keeps a hung decode from
// hanging the run: a large scan under the sanitizers on a busy machine takes
// tens of seconds.
inline QImage awaited(QFuture<QImage> future)
{
    if (!QTest::qWaitFor([&] { return future.isFinished(); }, 180000))
        return {};
    return future.result();
}
