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

    const QList<Request>& requests() const { return m_requests; }
    QList<Request> requestsTo(const QByteArray& path) const;

Q_SIGNALS:
    void requestReceived(const LoopbackHttpServer::Request& request);

private:
    void serve(QTcpSocket* socket);
    void read(QTcpSocket* socket);

    QTcpServer* m_server;
    QHash<QByteArray, Response> m_responses;
    QList<Request> m_requests;
};

Q_DECLARE_METATYPE(LoopbackHttpServer::Request)
