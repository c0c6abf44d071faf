/*
 * Fetches replies of known and of endless length from a loopback HTTP server and checks that
 * BoundedReplyBody and FileDownload stop at their byte limits. Each test sets up the server's
 * answer, starts the request and then runs the event loop until the reply or future is finished.
 * For the endless bodies, expectAbortedEarly then compares the server's record of the run and the
 * growth in memory with one shared allowance.
 */
#include "BoundedReplyBody.h"
#include "FileDownload.h"
#include "LoopbackHttpServer.h"
#include "PeakMemory.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// In milliseconds. It is only an upper limit: a wait ends as soon as its condition holds.
constexpr int waitLimit = 60000;

// qWaitFor keeps processing events while it waits. Blocking on the future instead would stop the
// event loop of this thread, which the network access manager needs to make progress.
template <typename T> bool waitFor(const QFuture<T>& future)
{
    return QTest::qWaitFor([&] { return future.isFinished(); }, waitLimit);
}

// An endless reply is aborted as soon as it passes the bound: the server
// sees the client close long before its body ends, and the process never
// holds it.
void expectAbortedEarly(const LoopbackHttpServer& server, const PeakMemory& memory)
{
    // The client can be finished before the server has noticed the closed connection, so the
    // record of the run has to be waited for before first() is called on it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !server.endlessRuns().isEmpty(); }, waitLimit));
    const LoopbackHttpServer::EndlessRun run = server.endlessRuns().first();
    EXPECT_TRUE(run.closedByClient);
    EXPECT_LT(run.bytesSent, LoopbackHttpServer::endlessAllowance);
    EXPECT_LT(memory.growth(), LoopbackHttpServer::endlessAllowance);
}

TEST(BoundedReplyBodyTest, ABodyUpToTheBoundIsTakenWholeAndOneByteMoreIsDropped)
{
    constexpr qint64 limit = 1000;
    // The sizes are 0, 999, 1000, 1001 and 10000 bytes: the limit itself still passes, and 1001 is
    // the first size that doesn't.
    for (const qint64 size : {qint64(0), limit - 1, limit, limit + 1, 10 * limit}) {
        SCOPED_TRACE(size);
        LoopbackHttpServer server;
        server.respond("/feed", {200, QByteArray(size, 'a'), {}});
        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(server.url(QStringLiteral("/feed"))));
        // Attached before the event loop runs again, so it is in place before the first bytes of
        // the reply are handled.
        auto* body = new BoundedReplyBody(reply, limit);
        ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, waitLimit));
        EXPECT_EQ(body->exceeded(), size > limit);
        // Past the limit nothing is handed out, not even the first 1000 bytes, so a cut body can't
        // be taken for a whole one.
        EXPECT_EQ(body->take(), size > limit ? QByteArray() : QByteArray(size, 'a'));
        EXPECT_EQ(reply->error(), size > limit ? QNetworkReply::OperationCanceledError : QNetworkReply::NoError);
        delete reply;
    }
}

TEST(BoundedReplyBodyTest, AnEndlessBodyIsAbortedAtTheBound)
{
    LoopbackHttpServer server;
    server.respond("/endless", LoopbackHttpServer::endless());
    QNetworkAccessManager network;
    const PeakMemory memory;
    QNetworkReply* reply = network.get(QNetworkRequest(server.url(QStringLiteral("/endless"))));
    // 64 * 1024 = 65536, the number that the reason below has to name.
    auto* body = new BoundedReplyBody(reply, 64 * 1024);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reply->isFinished(); }, waitLimit));
    EXPECT_TRUE(body->exceeded());
    EXPECT_EQ(body->reason(), QStringLiteral("it was longer than the 65536 bytes such a reply can have"));
    expectAbortedEarly(server, memory);
    delete reply;
}

TEST(FileDownloadTest, AnEndlessDownloadFailsAtItsBound)
{
    LoopbackHttpServer server;
    server.respond("/scan.tif", LoopbackHttpServer::endless());
    QNetworkAccessManager network;
    const PeakMemory memory;
    const QFuture<DownloadedFile> download
        = FileDownload::downloadFile(network, server.url(QStringLiteral("/scan.tif")), 1024 * 1024);
    ASSERT_TRUE(waitFor(download));
    try {
        // result() rethrows the exception stored in the future, which is how the DownloadError
        // reaches the catch block.
        download.result();
        FAIL() << "an endless download succeeded";
    } catch (const DownloadError& error) {
        EXPECT_TRUE(error.description().contains(QStringLiteral("longer than the 1048576 bytes")))
            << qPrintable(error.description());
    }
    expectAbortedEarly(server, memory);
}

} // namespace
