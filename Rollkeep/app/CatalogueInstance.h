#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <chrono>

class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// One running Rollkeep per catalogue. The first start on a catalogue holds
// a lock file next to it and listens on a local socket in the user's
// runtime folder, named after the catalogue's resolved path; a later start
// on the same catalogue asks it, over that socket, to bring its main window
// forward, and leaves once it has answered. Starts on other catalogues
// (other data folders) do not meet: they have locks and sockets of their
// own. A lock left by an instance that died is taken over at once.
class CatalogueInstance : public QObject {
    Q_OBJECT

public:
    enum class Claim {
        // This process runs the catalogue.
        first,
        // The running instance brought its window forward; leave.
        handedOver,
        // An instance holds the catalogue but did not answer in time.
        notAnswering,
    };

    // How long a later start waits for the running instance to answer.
    static constexpr std::chrono::milliseconds answerLimit{10000};

    // `cataloguePath`: the catalogue file, whose folder exists.
    explicit CatalogueInstance(const QString& cataloguePath, QObject* parent = nullptr);
    ~CatalogueInstance() override;

    // Takes the catalogue, or hands over to the instance that has it. A
    // lock that cannot be made at all (a read-only folder) does not stop
    // the start: it runs unguarded, and says so in the log.
    Claim claim(std::chrono::milliseconds limit = answerLimit);

    // The catalogue's path with every link resolved, which names it.
    QString cataloguePath() const { return m_cataloguePath; }
    QString lockPath() const { return m_lock.fileName(); }
    // The socket: a path in the runtime folder, or, when that path would be
    // too long for a socket, a name in the abstract namespace.
    QString socketName() const { return m_socketName; }
    bool abstractSocket() const { return m_abstractSocket; }

Q_SIGNALS:
    // Another start asked for the main window; it is told so once the
    // handlers have run.
    void activationRequested();

private:
    enum class Answer { activated, gone, silent };

    Answer askToActivate(const QDeadlineTimer& deadline) const;
    void listen();
    void serve(QLocalSocket* connection);

    QString m_cataloguePath;
    QString m_socketName;
    bool m_abstractSocket = false;
    QLockFile m_lock;
    QLocalServer* m_server = nullptr;
};
