#pragma once

#include <QObject>
#include <QString>

#include <chrono>
#include <memory>

class CatalogueInstanceLock;
class QDeadlineTimer;
class QLocalServer;
class QLocalSocket;

// One running Rollkeep per catalogue. The first start on a catalogue holds
// a lock file next to it, listens on a local socket under a name with a
// random part, and writes that name into the lock file; a later start on
// the same catalogue reads the name there and asks, over that socket, for
// the main window to come forward, and leaves once it has answered. So two
// starts meet whatever their environments say of runtime folders, and no
// one can take the name before the first start listens on it. A catalogue
// whose folder refuses new files has its lock file in the user's private
// folder instead, named after the catalogue's resolved path. Starts on
// other catalogues (other data folders) do not meet. A lock left by an
// instance that died is taken over at once.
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

    // Takes the catalogue, or hands over to the instance that has it. When
    // no lock can be made at all (neither beside the catalogue nor in the
    // private folder) the start runs unguarded, and says so in the log.
    Claim claim(std::chrono::milliseconds limit = answerLimit);

    // The catalogue's path with every link resolved, which names it.
    QString cataloguePath() const { return m_cataloguePath; }
    // The lock file claim() used last: beside the catalogue, or in the
    // private folder.
    QString lockPath() const;
    // Where this instance listens once it holds the catalogue: a name in
    // the abstract namespace (without its leading NUL); empty before.
    QString socketName() const { return m_socketName; }

Q_SIGNALS:
    // Another start asked for the main window; it is told so once the
    // handlers have run.
    void activationRequested();

private:
    enum class Answer { activated, gone, silent };

    // Moves the lock file, which the catalogue's folder refused, to the
    // user's private folder; false when there is no folder of the user's
    // alone to put it in.
    bool useLockInPrivateFolder();
    Answer askToActivate(const QString& socketName, const QDeadlineTimer& deadline) const;
    void listen();
    void serve(QLocalSocket* connection);

    QString m_cataloguePath;
    std::unique_ptr<CatalogueInstanceLock> m_lock;
    QString m_socketName;
    QLocalServer* m_server = nullptr;
};
