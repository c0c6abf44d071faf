#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QNetworkReply;

// The body of a network reply, read as it comes so that the reply never
// holds more than one chunk of it, up to a bound that fits what the reply
// is expected to be. As soon as more than `limit` bytes have come, the reply
// is aborted and what came is dropped. A child of the reply, made before
// its first bytes arrive.
class BoundedReplyBody : public QObject {
public:
    BoundedReplyBody(QNetworkReply* reply, qint64 limit);

    // Whether the reply was aborted for passing the bound.
    bool exceeded() const { return m_exceeded; }
    // Once the reply has finished: its whole body, or nothing when it
    // passed the bound.
    QByteArray take();
    // Why the reply was dropped, to follow "the reply was dropped: ".
    QString reason() const;

private:
    void readSome();

    QNetworkReply* m_reply;
    qint64 m_limit;
    QByteArray m_body;
    bool m_exceeded = false;
};
