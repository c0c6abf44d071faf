/*
 * Turns one point into one HTTP POST and reports the outcome through a future. write builds the
 * request from the options and writeURL, starts it under two time limits, and gathers the reply in
 * a size-bounded body. The finished signal is the single place where the promise is settled,
 * including after an abort.
 */
#include "InfluxClient.h"

#include "BoundedReplyBody.h"
#include "InfluxError.h"
#include "InfluxPoint.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPromise>
#include <QTimer>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

// The server's own words about a refused write ({"code": …, "message": …}),
// else the network layer's.
QString failureMessage(QNetworkReply* reply, const QByteArray& body)
{
    // A body that is not a JSON object parses to an empty one, so the message is empty and the
    // network error text is used.
    const QJsonObject answer = QJsonDocument::fromJson(body).object();
    const QString message = answer.value(u"message"_s).toString();
    return message.isEmpty() ? reply->errorString() : message;
}

} // namespace

InfluxClient::InfluxClient(InfluxClientOptions options, QObject* parent)
    : QObject(parent)
    , m_options(std::move(options))
    , m_network(new QNetworkAccessManager(this))
{ }

bool InfluxClient::isSafeAddress(const QUrl& url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    if (url.scheme() == u"https")
        return true;
    // QHostAddress only parses numeric addresses and looks up no names, so any other host name
    // stays null and fails; localhost is therefore compared by name.
    const QHostAddress host(url.host());
    return url.scheme() == u"http" && (url.host() == u"localhost" || (!host.isNull() && host.isLoopback()));
}

QUrl InfluxClient::writeURL() const
{
    QUrl url = m_options.url;
    QString path = url.path();
    // A base path of /influx/ becomes /influx/api/v2/write, with no doubled slash.
    while (path.endsWith(u'/'))
        path.chop(1);
    url.setPath(path + u"/api/v2/write"_s);
    // Each value is encoded by itself, so an organization called a&b becomes a%26b and cannot
    // split the query.
    const QByteArray query = "org=" + QUrl::toPercentEncoding(m_options.organization)
        + "&bucket=" + QUrl::toPercentEncoding(m_options.bucket)
        + "&precision=" + QUrl::toPercentEncoding(m_options.precision);
    url.setQuery(QString::fromLatin1(query));
    return url;
}

QFuture<void> InfluxClient::write(const InfluxPoint& point)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();

    QNetworkRequest request(writeURL());
    request.setHeader(QNetworkRequest::ContentTypeHeader, u"text/plain; charset=utf-8"_s);
    request.setRawHeader("Accept", "application/json");
    request.setRawHeader("Authorization", "Token " + m_options.token.toUtf8());
    // A redirect would carry the token to an address nobody chose.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    request.setTransferTimeout(m_options.requestTimeoutMs);
    QNetworkReply* reply = m_network->post(request, point.lineProtocol());

    // The transfer timeout starts again whenever bytes move, so a slow trickle could go on
    // indefinitely; this timer limits the whole exchange. It belongs to the reply and is deleted
    // with it.
    auto* resourceTimer = new QTimer(reply);
    resourceTimer->setSingleShot(true);
    connect(resourceTimer, &QTimer::timeout, reply, &QNetworkReply::abort);
    resourceTimer->start(m_options.resourceTimeoutMs);

    auto* body = new BoundedReplyBody(reply, maximumReplySize);
    connect(reply, &QNetworkReply::finished, this, [reply, promise, body] {
        reply->deleteLater();
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // The order matters: a dropped reply may still carry a 2xx status, and an HTTP error also
        // sets the reply's network error, which would hide the server's message. An unfollowed
        // redirect, such as 302, fails by its status.
        if (body->exceeded())
            promise->setException(InfluxError(status.isValid() ? std::optional(status.toInt()) : std::nullopt,
                                              u"the reply was dropped: "_s + body->reason()));
        else if (status.isValid() && (status.toInt() < 200 || status.toInt() > 299))
            promise->setException(InfluxError(status.toInt(), failureMessage(reply, body->take())));
        else if (reply->error() != QNetworkReply::NoError)
            promise->setException(InfluxError(std::nullopt, reply->errorString()));
        promise->finish();
    });
    return future;
}
