/*
 * Answers HTTP requests from a table that tests fill in. A new connection goes to serve(), which
 * passes arriving bytes to read(); once a request is whole, read() records it, looks up its path
 * and sends either one complete answer or an endless body through sendEndlessly(). All of this is
 * driven by socket signals, so the server's thread has to run an event loop. The table is
 * consulted when the request is complete, so a response must be registered before then.
 */
#include "LoopbackHttpServer.h"

#include <QTcpServer>
#include <QTcpSocket>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 401:
        return "Unauthorized";
    case 404:
        return "Not Found";
    // A status not listed still gets a well-formed first line, such as "HTTP/1.1 500 Status".
    default:
        return "Status";
    }
}

} // namespace

// For "/feed?a=1" this is "a=1"; without a question mark it is empty.
QByteArray LoopbackHttpServer::Request::query() const
{
    const qsizetype mark = target.indexOf('?');
    return mark < 0 ? QByteArray() : target.mid(mark + 1);
}

LoopbackHttpServer::LoopbackHttpServer(QObject* parent)
    : QObject(parent)
    , m_server(new QTcpServer(this))
{
    // No port is given, so the system picks a free one and servers can run side by side. port()
    // tells which it was.
    if (!m_server->listen(QHostAddress::LocalHost))
        qFatal("The test server cannot listen on 127.0.0.1: %s", qPrintable(m_server->errorString()));
    connect(m_server, &QTcpServer::newConnection, this, [this] {
        // One signal can stand for several waiting connections, so the queue is emptied each time.
        while (QTcpSocket* socket = m_server->nextPendingConnection())
            serve(socket);
    });
}

QUrl LoopbackHttpServer::url(const QString& path) const
{
    // The path is filled in last, so a percent escape in it, such as %20, is not taken for a place
    // marker.
    return QUrl(u"http://127.0.0.1:%1%2"_s.arg(port()).arg(path));
}

quint16 LoopbackHttpServer::port() const
{
    return m_server->serverPort();
}

// A second response for the same path replaces the first.
void LoopbackHttpServer::respond(const QByteArray& path, Response response)
{
    m_responses.insert(path, std::move(response));
}

QList<LoopbackHttpServer::Request> LoopbackHttpServer::requestsTo(const QByteArray& path) const
{
    QList<Request> matching;
    for (const Request& request : m_requests)
        if (request.path() == path)
            matching.append(request);
    return matching;
}

void LoopbackHttpServer::serve(QTcpSocket* socket)
{
    // The socket belongs to this object until it disconnects and deletes itself.
    socket->setParent(this);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
    connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
}

void LoopbackHttpServer::read(QTcpSocket* socket)
{
    // The whole request is kept on the socket until its body is complete.
    QByteArray buffer = socket->property("buffer").toByteArray() + socket->readAll();
    socket->setProperty("buffer", buffer);
    // A blank line ends the headers. Until it has arrived, the next readyRead continues with what
    // was stored.
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    // Splitting at the line feed leaves a carriage return on each line, which the trimming below
    // removes.
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    Request request;
    const QList<QByteArray> requestLine = lines.first().trimmed().split(' ');
    // Without a method and a target the connection is closed with no answer, and nothing is
    // recorded.
    if (requestLine.size() < 2) {
        socket->disconnectFromHost();
        return;
    }
    request.method = requestLine.at(0);
    request.target = requestLine.at(1);
    for (qsizetype index = 1; index < lines.size(); ++index) {
        // A line without a colon, or with nothing before it, is skipped. A repeated header keeps
        // its last value.
        const qsizetype colon = lines.at(index).indexOf(':');
        if (colon > 0)
            request.headers.insert(
                lines.at(index).left(colon).trimmed().toLower(), lines.at(index).mid(colon + 1).trimmed());
    }
    // A request that states no length has no body and is complete at the blank line.
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the blank line's own bytes. With the headers ending at 100, 110 bytes received and
    // a length of 10, only 6 body bytes are there, so it waits.
    if (buffer.size() - headerEnd - 4 < length)
        return;
    request.body = buffer.mid(headerEnd + 4, length);
    // Cleared so that later bytes on this connection do not bring the same request up again.
    socket->setProperty("buffer", QVariant());
    // Recorded before the signal goes out, so a receiver already finds the request in requests().
    m_requests.append(request);

    const Response response = m_responses.value(request.path(), Response { 404, "not found", {} });
    QByteArray answer
        = "HTTP/1.1 " + QByteArray::number(response.status) + ' ' + reason(response.status) + "\r\n";
    for (const auto& [name, value] : response.headers)
        answer += name + ": " + value + "\r\n";
    if (response.endlessBody > 0) {
        // With no length stated, the client learns where the body ends from the closing of the
        // connection.
        socket->write(answer + "Connection: close\r\n\r\n");
        Q_EMIT requestReceived(request);
        sendEndlessly(socket, response.endlessBody);
        return;
    }
    answer += "Content-Length: " + QByteArray::number(response.body.size()) + "\r\nConnection: close\r\n\r\n";
    answer += response.body;
    socket->write(answer);
    // Closing waits until the queued answer has been written.
    socket->disconnectFromHost();
    Q_EMIT requestReceived(request);
}

void LoopbackHttpServer::sendEndlessly(QTcpSocket* socket, qint64 size)
{
    const QByteArray chunk(64 * 1024, 'x');
    // Shared because the sending lambda is copied into its connection and the disconnect handler
    // reads the same count.
    auto sent = std::make_shared<qint64>(0);
    // Never more than a few chunks wait in the socket: what was sent is
    // close to what the client has taken.
    const auto sendMore = [socket, chunk, sent, size] {
        // At most about 256 KiB wait at a time, and the last piece is cut to what remains. When
        // the queue is full the loop stops, and bytesWritten starts it again.
        while (*sent < size && socket->bytesToWrite() < 4 * chunk.size()) {
            const QByteArray piece = chunk.left(qMin<qint64>(chunk.size(), size - *sent));
            socket->write(piece);
            *sent += piece.size();
        }
        // The end is announced only once the queue is empty.
        if (*sent >= size && socket->bytesToWrite() == 0)
            socket->disconnectFromHost();
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, sendMore);
    // Fewer bytes sent than planned means that the connection ended before the body did.
    connect(socket, &QTcpSocket::disconnected, this, [this, sent, size] {
        m_endlessRuns.append({*sent, *sent < size});
    });
    sendMore();
}
