#include "CatalogueInstance.h"

#include "AppLog.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray activateRequest = "activate\n";
const QByteArray activatedAnswer = "activated\n";
// Longer than any request: a connection that sends more is not a start of
// Rollkeep.
constexpr qint64 requestLimit = 64;

QString resolved(const QString& cataloguePath)
{
    const QFileInfo catalogue(cataloguePath);
    const QString folder = QFileInfo(catalogue.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? catalogue.absoluteFilePath() : folder + u'/' + catalogue.fileName();
}

// Whether the process at the other end of a connected local socket runs as
// this user. A name in the abstract namespace has no file permissions, so
// another user could listen on it or connect to it; both sides check.
bool peerIsThisUser(const QLocalSocket& socket)
{
    ucred peer {};
    socklen_t length = sizeof peer;
    return ::getsockopt(int(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &peer, &length) == 0
        && peer.uid == ::getuid();
}

bool fitsASocketAddress(const QString& path)
{
    // The address holds the path and its terminating NUL.
    return QFile::encodeName(path).size() < qsizetype(sizeof(sockaddr_un::sun_path));
}

} // namespace

CatalogueInstance::CatalogueInstance(const QString& cataloguePath, QObject* parent)
    : QObject(parent)
    , m_cataloguePath(resolved(cataloguePath))
    , m_lock(m_cataloguePath + u".lock"_s)
{
    // Only a dead owner makes the lock stale: a catalogue open for weeks is
    // still taken.
    m_lock.setStaleLockTime(0);

    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(m_cataloguePath), QCryptographicHash::Sha256).toHex().left(32));
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    m_socketName = runtime + u"/rollkeep-"_s + key;
    if (runtime.isEmpty() || !fitsASocketAddress(m_socketName)) {
        // Still the user's own: the name carries the user id.
        m_abstractSocket = true;
        m_socketName = u"/rollkeep-%1-%2"_s.arg(::getuid()).arg(key);
    }
}

CatalogueInstance::~CatalogueInstance() = default;

CatalogueInstance::Claim CatalogueInstance::claim(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    for (;;) {
        if (m_lock.tryLock(0)) {
            listen();
            return Claim::first;
        }
        if (m_lock.error() != QLockFile::LockFailedError) {
            qCWarning(lcCatalogueInstance, "Could not make the lock %s; a second start on this catalogue will not be noticed",
                      qUtf8Printable(m_lock.fileName()));
            return Claim::first;
        }
        switch (askToActivate(deadline)) {
        case Answer::activated:
            qCInfo(lcCatalogueInstance, "Handed over to the Rollkeep already running on %s",
                   qUtf8Printable(m_cataloguePath));
            return Claim::handedOver;
        case Answer::silent:
            return Claim::notAnswering;
        case Answer::gone:
            break;
        }
        if (deadline.hasExpired())
            return Claim::notAnswering;
        // The holder is starting (not listening yet) or ending (its lock
        // about to go): look again shortly.
        QThread::msleep(50);
    }
}

CatalogueInstance::Answer CatalogueInstance::askToActivate(const QDeadlineTimer& deadline) const
{
    QLocalSocket socket;
    if (m_abstractSocket)
        socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(m_socketName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::gone;
    if (!peerIsThisUser(socket)) {
        qCWarning(lcCatalogueInstance, "The socket %s is held by another user; not asking it", qUtf8Printable(m_socketName));
        return Answer::silent;
    }
    socket.write(activateRequest);
    socket.waitForBytesWritten(int(deadline.remainingTime()));
    QByteArray answer;
    while (!answer.endsWith('\n')) {
        if (!socket.waitForReadyRead(int(deadline.remainingTime())))
            return socket.state() == QLocalSocket::ConnectedState ? Answer::silent : Answer::gone;
        answer += socket.readAll();
        if (answer.size() > requestLimit)
            return Answer::gone;
    }
    return answer == activatedAnswer ? Answer::activated : Answer::gone;
}

void CatalogueInstance::listen()
{
    m_server = new QLocalServer(this);
    if (m_abstractSocket) {
        m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    } else {
        // Left by an instance that died: the lock says nobody listens.
        QLocalServer::removeServer(m_socketName);
    }
    if (!m_server->listen(m_socketName)) {
        qCWarning(lcCatalogueInstance, "Could not listen on %s (%s); a second start on this catalogue will wait in vain",
                  qUtf8Printable(m_socketName), qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection())
            serve(connection);
    });
}

void CatalogueInstance::serve(QLocalSocket* connection)
{
    connect(connection, &QLocalSocket::disconnected, connection, &QObject::deleteLater);
    if (!peerIsThisUser(*connection)) {
        qCWarning(lcCatalogueInstance, "Refused a connection from another user");
        connection->abort();
        connection->deleteLater();
        return;
    }
    connect(connection, &QLocalSocket::readyRead, this, [this, connection] {
        if (!connection->canReadLine()) {
            if (connection->bytesAvailable() > requestLimit)
                connection->abort();
            return;
        }
        if (connection->readLine(requestLimit) != activateRequest) {
            connection->abort();
            return;
        }
        Q_EMIT activationRequested();
        connection->write(activatedAnswer);
        connection->disconnectFromServer();
    });
}
