#include "BoundedReplyBody.h"

#include <QNetworkReply>

#include <utility>

using namespace Qt::StringLiterals;

BoundedReplyBody::BoundedReplyBody(QNetworkReply* reply, qint64 limit)
    : QObject(reply)
    , m_reply(reply)
    , m_limit(limit)
{
    // The network thread reads no further ahead of this one than the bound:
    // a busy GUI thread would otherwise find the whole body queued for it.
    // Said again once the request is out, since the network thread only
    // hears of a size set after its request started, and a request with a
    // body (a POST) starts later than this.
    reply->setReadBufferSize(limit + 1);
    connect(reply, &QNetworkReply::requestSent, this, [reply, limit] { reply->setReadBufferSize(limit + 1); });
    connect(reply, &QNetworkReply::readyRead, this, &BoundedReplyBody::readSome);
}

void BoundedReplyBody::readSome()
{
    if (m_exceeded)
        return;
    // Never more than one byte past the bound is taken from the reply.
    m_body += m_reply->read(m_limit + 1 - m_body.size());
    if (m_body.size() <= m_limit)
        return;
    m_exceeded = true;
    m_body.clear();
    m_reply->abort();
}

QByteArray BoundedReplyBody::take()
{
    readSome();
    return m_exceeded ? QByteArray() : std::exchange(m_body, {});
}

QString BoundedReplyBody::reason() const
{
    return u"it was longer than the %1 bytes such a reply can have"_s.arg(m_limit);
}
