#pragma once

#include <QFuture>
#include <QObject>
#include <QString>
#include <QUrl>

class InfluxPoint;
class QNetworkAccessManager;

// How the client talks to the server. The token is a secret: it is sent in
// the request's Authorization header and nowhere else, never logged.
struct InfluxClientOptions
{
    // The server's base address: https, or http to a loopback address.
    QUrl url;
    QString token;
    QString organization;
    QString bucket;
    // Timestamp precision of written points.
    QString precision = QStringLiteral("s");
    // Longest wait for the next bytes of a request.
    int requestTimeoutMs = 60'000;
    // Longest a whole request may take.
    int resourceTimeoutMs = 300'000;
};

// Writes points to an InfluxDB 2 server, one request per point, through its
// write endpoint (POST <url>/api/v2/write?org=…&bucket=…&precision=…), body
// in line protocol, uncompressed. Lives on the GUI thread.
class InfluxClient : public QObject
{
    Q_OBJECT

public:
    // The server answers a write with nothing, or a short error in JSON: a
    // longer reply is aborted as soon as it passes this.
    static constexpr qint64 maximumReplySize = 64 * 1024;

    explicit InfluxClient(InfluxClientOptions options, QObject* parent = nullptr);

    const InfluxClientOptions& options() const { return m_options; }

    // Whether the address is one the token may be sent to: https, or plain
    // http to a loopback address (a server on this computer).
    static bool isSafeAddress(const QUrl& url);

    // Finishes when the server accepted the point; fails with InfluxError.
    // Call on the client's thread.
    QFuture<void> write(const InfluxPoint& point);

private:
    QUrl writeURL() const;

    InfluxClientOptions m_options;
    QNetworkAccessManager* m_network;
};
