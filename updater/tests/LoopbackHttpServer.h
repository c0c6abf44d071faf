#pragma once

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QObject>
#include <QString>
#include <QUrl>

class QTcpServer;
class QTcpSocket;

// A small HTTP/1.1 server on 127.0.0.1 for tests: answers each request from
// a table of canned responses by path, records every request it received,
// and closes each connection after its answer. Only ever listens on the
// loopback address.
class LoopbackHttpServer : public QObject
{
    Q_OBJECT

public:
    struct Response
    {
        int status = 200;
        QByteArray body;
        QList<std::pair<QByteArray, QByteArray>> headers;
        // When set, the body is this many bytes of 'x' with no stated
        // length, sent as fast as the client takes them and ended early
        // only by the client: as endless as a test may make it.
        qint64 endlessBody = 0;
    };

    // An endless body as it ended.
    struct EndlessRun
    {
        qint64 bytesSent = 0;
        // The client closed the connection before the whole body was sent.
        bool closedByClient = false;
    };

    struct Request
    {
        QByteArray method;
        // The path with its query, as sent.
        QByteArray target;
        // Header names in lower case.
        QHash<QByteArray, QByteArray> headers;
        QByteArray body;

        QByteArray path() const
        {
            const qsizetype mark = target.indexOf('?');
            return mark < 0 ? target : target.left(mark);
        }
        QByteArray query() const;
    };

    explicit LoopbackHttpServer(QObject* parent = nullptr);

    // "http://127.0.0.1:<port>" followed by `path`.
    QUrl url(const QString& path = {}) const;
    quint16 port() const;

    // Paths without a response get 404.
    void respond(const QByteArray& path, Response response);
    // Far more than any bound on a reply: a client that kept an endless
    // body whole would take all of it.
    static constexpr qint64 endlessSize = 256 * 1024 * 1024;
    // What a client that stopped at a bound of a few megabytes may still
    // have been sent or held at its peak: the loopback's buffers, the
    // server's queue, and the sanitizer's quarantine of freed chunks.
    static constexpr qint64 endlessAllowance = 64 * 1024 * 1024;

    // A 200 whose body is endlessSize bytes sent without end in sight (see
    // Response::endlessBody).
    static Response endless()
    {
        Response response;
        response.endlessBody = endlessSize;
        return response;
    }

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray& path) const;
    const QList<EndlessRun>& endlessRuns() const { return m_endlessRuns; }

Q_SIGNALS:
    void requestReceived(const LoopbackHttpServer::Request& request);

private:
    void serve(QTcpSocket* socket);
    void read(QTcpSocket* socket);
    void sendEndlessly(QTcpSocket* socket, qint64 size);

    QTcpServer* m_server;
    QHash<QByteArray, Response> m_responses;
    QList<Request> m_requests;
    QList<EndlessRun> m_endlessRuns;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Request)
