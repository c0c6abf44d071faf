#include "CatalogueInstance.h"

#include "AppLog.h"
#include "CatalogueInstanceLock.h"
#include "CatalogueLocation.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QThread>

#include <optional>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

namespace {

const QByteArray activateRequest = "activate\n";
const QByteArray activatedAnswer = "activated\n";
const QByteArray finishingAnswer = "finishing\n";
// How long one attempt of a waiting start may take: short enough for its
// note to stay responsive.
constexpr std::chrono::milliseconds retryLimit{150};
// Longer than any request: a connection that sends more is not a start of
// Rollkeep.
constexpr qint64 requestLimit = 64;

// How the lock file writes a name in the abstract namespace, as `ss -x`
// shows one.
const QByteArray abstractMark = "@";

QString newSocketName()
{
    quint32 random[4];
    QRandomGenerator::system()->fillRange(random);
    return u"rollkeep-"_s
        + QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(random), sizeof random).toHex());
}

// The socket name in what a lock file holds, when it is one of ours.
std::optional<QString> socketNameIn(const QByteArray& address)
{
    static const QRegularExpression ours(u"^(rollkeep-[0-9a-f]{32})$"_s);
    if (!address.startsWith(abstractMark))
        return std::nullopt;
    const QRegularExpressionMatch match = ours.match(QString::fromLatin1(address.mid(abstractMark.size())));
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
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

// A folder that this user alone may enter and write: not a link, owned by
// the user, with no permission for anyone else.
bool isPrivateFolder(const QString& folder)
{
    struct stat status {};
    return ::lstat(QFile::encodeName(folder).constData(), &status) == 0 && S_ISDIR(status.st_mode)
        && status.st_uid == ::getuid() && (status.st_mode & 077) == 0;
}

// The user's private folder, found from the user id alone so that every
// start of this user finds the same one: the login session's runtime
// folder, else a folder of the user's own in /tmp, made when missing. None
// when another user has taken that name.
std::optional<QString> privateFolder()
{
    const QString runtime = u"/run/user/%1"_s.arg(::getuid());
    if (isPrivateFolder(runtime))
        return runtime;
    const QString temporary = u"/tmp/rollkeep-%1"_s.arg(::getuid());
    ::mkdir(QFile::encodeName(temporary).constData(), 0700);
    if (isPrivateFolder(temporary))
        return temporary;
    qCWarning(lcCatalogueInstance, "%s is not a folder of this user's alone", qUtf8Printable(temporary));
    return std::nullopt;
}

} // namespace

CatalogueInstance::CatalogueInstance(const QString& cataloguePath, QObject* parent)
    : QObject(parent)
    , m_cataloguePath(CatalogueLocation::resolved(cataloguePath))
    , m_lock(std::make_unique<CatalogueInstanceLock>(m_cataloguePath + u".lock"_s))
{
}

CatalogueInstance::~CatalogueInstance() = default;

QString CatalogueInstance::lockPath() const
{
    return m_lock->path();
}

CatalogueInstance::Claim CatalogueInstance::claim(std::chrono::milliseconds limit)
{
    const QDeadlineTimer deadline(limit);
    bool besideCatalogue = true;
    for (;;) {
        switch (m_lock->tryLock()) {
        case CatalogueInstanceLock::State::held:
            listen();
            return Claim::first;
        case CatalogueInstanceLock::State::unavailable:
            qCWarning(lcCatalogueInstance, "Could not make the lock %s: %s", qUtf8Printable(m_lock->path()),
                      qUtf8Printable(m_lock->error()));
            if (besideCatalogue && useLockInPrivateFolder()) {
                besideCatalogue = false;
                continue;
            }
            qCWarning(lcCatalogueInstance, "A second start on %s will not be noticed", qUtf8Printable(m_cataloguePath));
            return Claim::first;
        case CatalogueInstanceLock::State::heldElsewhere:
            break;
        }
        // Nothing written yet: the holder is starting and not listening yet.
        // A name that no longer answers: the holder is ending.
        if (const std::optional<QString> socketName = socketNameIn(m_lock->publishedAddress())) {
            switch (askToActivate(*socketName, deadline)) {
            case Answer::activated:
                qCInfo(lcCatalogueInstance, "Handed over to the Rollkeep already running on %s",
                       qUtf8Printable(m_cataloguePath));
                return Claim::handedOver;
            case Answer::silent:
                return Claim::notAnswering;
            case Answer::finishing:
                // A waiting start asks again and again: the state is said once.
                if (!m_heardFinishing)
                    qCInfo(lcCatalogueInstance, "The Rollkeep running on %s is finishing a write before it ends",
                           qUtf8Printable(m_cataloguePath));
                m_heardFinishing = true;
                m_lastHeard = std::chrono::steady_clock::now();
                return Claim::finishing;
            case Answer::gone:
                break;
            }
        }
        if (deadline.hasExpired())
            return Claim::notAnswering;
        QThread::msleep(50);
    }
}

CatalogueInstance::Claim CatalogueInstance::claimAfterEnding()
{
    const Claim claimed = claim(retryLimit);
    if (claimed != Claim::notAnswering)
        return claimed;
    // Between its last answer and letting go of the lock, an ending
    // instance tears down without listening: that is not a hang.
    return std::chrono::steady_clock::now() - m_lastHeard < answerLimit ? Claim::finishing : Claim::notAnswering;
}

void CatalogueInstance::answerFinishing()
{
    m_finishing = true;
}

void CatalogueInstance::stopAnswering()
{
    if (m_server)
        m_server->close();
}

bool CatalogueInstance::useLockInPrivateFolder()
{
    const std::optional<QString> folder = privateFolder();
    if (!folder)
        return false;
    const QString key = QString::fromLatin1(
        QCryptographicHash::hash(QFile::encodeName(m_cataloguePath), QCryptographicHash::Sha256).toHex().left(32));
    m_lock = std::make_unique<CatalogueInstanceLock>(*folder + u"/rollkeep-"_s + key + u".lock"_s);
    qCInfo(lcCatalogueInstance, "Meeting other starts on this catalogue at %s instead", qUtf8Printable(m_lock->path()));
    return true;
}

CatalogueInstance::Answer CatalogueInstance::askToActivate(const QString& socketName,
                                                           const QDeadlineTimer& deadline)
{
    QLocalSocket socket;
    socket.setSocketOptions(QLocalSocket::AbstractNamespaceOption);
    socket.connectToServer(socketName);
    if (!socket.waitForConnected(int(deadline.remainingTime())))
        return Answer::gone;
    if (!peerIsThisUser(socket)) {
        if (socketName != m_strangersSocket)
            qCWarning(lcCatalogueInstance, "The socket %s is held by another user; not asking it",
                      qUtf8Printable(socketName));
        m_strangersSocket = socketName;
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
    if (answer == activatedAnswer)
        return Answer::activated;
    return answer == finishingAnswer ? Answer::finishing : Answer::gone;
}

void CatalogueInstance::listen()
{
    const QString name = newSocketName();
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::AbstractNamespaceOption);
    if (!m_server->listen(name)) {
        qCWarning(lcCatalogueInstance, "Could not listen on %s (%s); a second start on this catalogue will wait in vain",
                  qUtf8Printable(name), qUtf8Printable(m_server->errorString()));
        return;
    }
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* connection = m_server->nextPendingConnection())
            serve(connection);
    });
    // Written only once the name is ours, so that nobody who reads it can
    // have taken it first.
    if (!m_lock->publish(abstractMark + name.toLatin1()))
        qCWarning(lcCatalogueInstance, "Could not write where this instance listens into %s; a second start on this "
                  "catalogue will wait in vain", qUtf8Printable(m_lock->path()));
    m_socketName = name;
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
        if (m_finishing) {
            connection->write(finishingAnswer);
            connection->disconnectFromServer();
            return;
        }
        Q_EMIT activationRequested();
        connection->write(activatedAnswer);
        connection->disconnectFromServer();
    });
}
