/*
 * Tests loading items from providers and downloading files, both through futures. A provider with
 * hand-released completions fixes the order in which loads end, and a small local HTTP server
 * stands in for the network. Each test starts an operation, runs the event loop until its future
 * finishes, and only then reads the result. Errors are expected to surface as exceptions thrown by
 * result().
 */
#include "AsyncLoading.h"
#include "FileDownload.h"
#include "FileUtilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMimeData>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// Runs the event loop instead of blocking, because the sockets and network replies of these tests
// live on this thread and make no progress otherwise. It returns false after the deadline, so a
// future that never finishes fails its test instead of hanging in result().
template <typename T>
bool waitFor(const QFuture<T>& future, int milliseconds = 10000)
{
    QDeadlineTimer deadline(milliseconds);
    while (!future.isFinished() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return future.isFinished();
}

// A provider whose loads complete only when the test says so, so that the
// order in which loads finish can be chosen.
class HeldItemProvider : public ItemProvider {
public:
    // Only one completion is held; a second load started before the first is delivered would
    // replace it.
    void loadDataRepresentation(const QString&, DataCompletion completion) override { m_completion = std::move(completion); }
    // Drops the completion, so an object load on this provider never ends.
    void loadObject(QMetaType, ObjectCompletion) override { }

    bool started() const { return bool(m_completion); }
    // The slot is emptied before the completion runs, so each completion is called once and
    // started() is false again afterwards. A load must have been started first. The null error
    // marks success, even when the data is absent.
    void deliver(std::optional<QByteArray> data) { std::exchange(m_completion, {})(std::move(data), nullptr); }
    void fail(const QString& reason)
    {
        std::exchange(m_completion, {})(std::nullopt, std::make_exception_ptr(ItemLoadError(reason)));
    }

private:
    DataCompletion m_completion;
};

QList<std::shared_ptr<HeldItemProvider>> heldProviders(int count)
{
    QList<std::shared_ptr<HeldItemProvider>> providers;
    for (int i = 0; i < count; ++i)
        providers.append(std::make_shared<HeldItemProvider>());
    return providers;
}

// The copied pointers refer to the same providers, so a test can still release loads through its
// own list.
AsyncLoading::ProviderList asList(const QList<std::shared_ptr<HeldItemProvider>>& providers)
{
    return AsyncLoading::ProviderList(providers.cbegin(), providers.cend());
}

// Releasing the loads in the order third, first, second must give "3", "1", "2": results follow
// completion, not the order of the providers.
TEST(AsyncLoadingTest, ManyLoadsCollectInFinishingOrder)
{
    const auto providers = heldProviders(3);
    const QFuture<QList<QByteArray>> future = AsyncLoading::loadDataRepresentations(asList(providers), QStringLiteral("image/tiff"));
    // All loads must be under way before any is released, which shows that none waits for another.
    for (const auto& provider : providers)
        EXPECT_TRUE(provider->started());
    providers[2]->deliver(QByteArray("3"));
    providers[0]->deliver(QByteArray("1"));
    // Two of three loads are done, which must not finish the future.
    EXPECT_FALSE(future.isFinished());
    providers[1]->deliver(QByteArray("2"));
    ASSERT_TRUE(waitFor(future));
    EXPECT_EQ(future.result(), (QList<QByteArray>{"3", "1", "2"}));
}

// An absent value is a success without data: it adds no element and raises no error.
TEST(AsyncLoadingTest, AbsentValuesAreLeftOut)
{
    const auto providers = heldProviders(2);
    const QFuture<QList<QByteArray>> future = AsyncLoading::loadDataRepresentations(asList(providers), QStringLiteral("text/plain"));
    providers[0]->deliver(std::nullopt);
    providers[1]->deliver(std::nullopt);
    ASSERT_TRUE(waitFor(future));
    EXPECT_TRUE(future.result().isEmpty());

    // With no providers no completion will ever arrive, so the future has to finish without one.
    const QFuture<QList<QByteArray>> none = AsyncLoading::loadDataRepresentations({}, QStringLiteral("text/plain"));
    ASSERT_TRUE(waitFor(none));
    EXPECT_TRUE(none.result().isEmpty());
}

TEST(AsyncLoadingTest, AFailureWaitsForEveryLoadAndGivesNoPartialList)
{
    const auto providers = heldProviders(3);
    const QFuture<QList<QByteArray>> future = AsyncLoading::loadDataRepresentations(asList(providers), QStringLiteral("image/tiff"));
    providers[0]->deliver(QByteArray("1"));
    providers[1]->fail(QStringLiteral("first failure"));
    // Gives queued work a chance to run, so that a future finishing too early on the failure would
    // be seen by the next check.
    QCoreApplication::processEvents();
    EXPECT_FALSE(future.isFinished());
    providers[2]->deliver(QByteArray("3"));
    ASSERT_TRUE(waitFor(future));
    try {
        // result() rethrows the stored error, so the line after it is reached only when none was
        // stored.
        future.result();
        FAIL() << "no error";
    } catch (const ItemLoadError& error) {
        // The reason given to the error appears after a fixed introduction in its description.
        EXPECT_EQ(error.description(), QStringLiteral("The item could not be loaded: first failure"));
    }
}

TEST(AsyncLoadingTest, ASingleLoadEndsOnce)
{
    HeldItemProvider provider;
    const QFuture<std::optional<QByteArray>> failed = AsyncLoading::loadDataRepresentation(provider, QStringLiteral("x"));
    provider.fail(QStringLiteral("gone"));
    ASSERT_TRUE(waitFor(failed));
    EXPECT_THROW(failed.result(), ItemLoadError);
    // A failed load stores no value beside its error, whereas an absent value is a stored result
    // holding nullopt.
    EXPECT_EQ(failed.resultCount(), 0);

    // The provider can be used again because failing emptied its slot.
    const QFuture<std::optional<QByteArray>> empty = AsyncLoading::loadDataRepresentation(provider, QStringLiteral("x"));
    provider.deliver(std::nullopt);
    ASSERT_TRUE(waitFor(empty));
    EXPECT_EQ(empty.result(), std::nullopt);
}

TEST(AsyncLoadingTest, MimeDataProvidersGiveDataTextAndUrls)
{
    auto files = std::make_shared<QMimeData>();
    files->setUrls({QUrl::fromLocalFile(QStringLiteral("/films/roll 1/scan.tif"))});
    auto text = std::make_shared<QMimeData>();
    text->setText(QStringLiteral("Portra 400"));
    text->setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));

    MimeDataItemProvider fileProvider(*files);
    MimeDataItemProvider textProvider(*text);
    // The sources are destroyed before anything is loaded, so the loads below succeed only if the
    // providers keep the contents themselves.
    files.reset();
    text.reset();

    const QFuture<std::optional<QByteArray>> png = AsyncLoading::loadDataRepresentation(textProvider, QStringLiteral("image/png"));
    ASSERT_TRUE(waitFor(png));
    EXPECT_EQ(png.result(), QByteArray("\x89PNG"));
    // A format the item does not offer is an absent value, not an error.
    const QFuture<std::optional<QByteArray>> missing = AsyncLoading::loadDataRepresentation(fileProvider, QStringLiteral("image/png"));
    ASSERT_TRUE(waitFor(missing));
    EXPECT_EQ(missing.result(), std::nullopt);

    const QFuture<std::optional<QUrl>> url = AsyncLoading::loadObject<QUrl>(fileProvider);
    ASSERT_TRUE(waitFor(url));
    EXPECT_EQ(url.result(), QUrl::fromLocalFile(QStringLiteral("/films/roll 1/scan.tif")));

    QMimeData imageOnly;
    imageOnly.setData(QStringLiteral("image/png"), QByteArray("\x89PNG"));
    // The second item holds only an image and has no text to give, so the list has one element,
    // not two.
    const QFuture<QList<QString>> texts = AsyncLoading::loadObjects<QString>(
        {std::make_shared<MimeDataItemProvider>(textProvider), std::make_shared<MimeDataItemProvider>(imageOnly)});
    ASSERT_TRUE(waitFor(texts));
    EXPECT_EQ(texts.result(), QList<QString>{QStringLiteral("Portra 400")});

    // Asking for a type that cannot be provided is an error, unlike asking for a format that is
    // not there.
    const QFuture<std::optional<QVariant>> wrongType = AsyncLoading::loadObject(textProvider, QMetaType::fromType<int>());
    ASSERT_TRUE(waitFor(wrongType));
    EXPECT_THROW(wrongType.result(), ItemLoadError);
}

// A one-request HTTP server: "/scan" gives a body, anything else 404.
class TinyHttpServer : public QTcpServer {
public:
    TinyHttpServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // One signal may stand for several waiting connections, so all of them are taken.
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [socket] {
                    const QByteArray request = socket->readAll();
                    // The space after the path makes the match exact: "/scans" gets the 404
                    // answer.
                    const bool found = request.startsWith("GET /scan ");
                    const QByteArray body = found ? QByteArray("scan bytes") : QByteArray("missing");
                    socket->write((found ? "HTTP/1.1 200 OK\r\n" : "HTTP/1.1 404 Not Found\r\n") +
                                  QByteArray("Content-Type: image/tiff\r\nContent-Length: ") + QByteArray::number(body.size()) +
                                  "\r\nConnection: close\r\n\r\n" + body);
                    // Closes only after the pending bytes are written, so the body is not cut off.
                    socket->disconnectFromHost();
                });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
        // No port is given, so the system picks a free one and url() has to ask for it.
        listen(QHostAddress::LocalHost);
    }
    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(QString::fromLatin1(path)));
    }
};

TEST(FileDownloadTest, DownloadsIntoATemporaryFile)
{
    TinyHttpServer server;
    ASSERT_TRUE(server.isListening());
    QNetworkAccessManager manager;
    const QFuture<DownloadedFile> future = FileDownload::downloadFile(manager, server.url("/scan"), 1024);
    ASSERT_TRUE(waitFor(future));
    const DownloadedFile downloaded = future.result();
    EXPECT_EQ(FileUtilities::readWholeFile(downloaded.localPath), QByteArray("scan bytes"));
    EXPECT_EQ(downloaded.response.statusCode, 200);
    EXPECT_EQ(downloaded.response.mimeType, QStringLiteral("image/tiff"));
    // "scan bytes" is 10 bytes long, the length the server announces.
    EXPECT_EQ(downloaded.response.expectedContentLength, 10);
    // The temporary file outlives the future and the result, so the test deletes it.
    QFile::remove(downloaded.localPath);
}

TEST(FileDownloadTest, FailuresCarryTheNetworkError)
{
    TinyHttpServer server;
    QNetworkAccessManager manager;
    const QFuture<DownloadedFile> notFound = FileDownload::downloadFile(manager, server.url("/nothing"), 1024);
    ASSERT_TRUE(waitFor(notFound));
    try {
        notFound.result();
        FAIL() << "no error for 404";
    } catch (const DownloadError& error) {
        // The error keeps Qt's own code, by which a caller can tell a 404 from other failures.
        EXPECT_EQ(error.networkError(), int(QNetworkReply::ContentNotFoundError));
    }

    // A file URL takes the same route without a server; the fresh folder guarantees that the file
    // does not exist.
    QTemporaryDir folder;
    const QFuture<DownloadedFile> missing =
        FileDownload::downloadFile(manager, QUrl::fromLocalFile(folder.filePath(QStringLiteral("missing.tif"))), 1024);
    ASSERT_TRUE(waitFor(missing));
    EXPECT_THROW(missing.result(), DownloadError);
}

} // namespace
