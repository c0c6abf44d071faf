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
//
// An instance that was asked to quit while it still writes into scans has
// no window left to bring forward, but it still answers: a later start is
// told that it is finishing, and waits for it to end (claimAfterEnding).
// Only an instance that does not answer at all is said to hang.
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
        // The running instance is finishing a write before it ends; claim
        // again once it has.
        finishing,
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

    // After `finishing`: one short attempt to take the catalogue, for a
    // start that waits without holding up its own event loop. `finishing`
    // while the instance that holds it still says so; `notAnswering` once it
    // has neither answered nor let go for answerLimit since it last did.
    Claim claimAfterEnding();

    // From now on a start is told that this instance is finishing a write
    // and ends after it, instead of being handed the main window.
    void answerFinishing();
    bool isFinishing() const { return m_finishing; }
    // Stops answering: the instance is ending. A start that asks meanwhile
    // finds nobody listening and waits for the lock to be let go.
    void stopAnswering();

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
    enum class Answer { activated, finishing, gone, silent };

    // Moves the lock file, which the catalogue's folder refused, to the
    // user's private folder; false when there is no folder of the user's
    // alone to put it in.
    bool useLockInPrivateFolder();
    Answer askToActivate(const QString& socketName, const QDeadlineTimer& deadline);
    void listen();
    void serve(QLocalSocket* connection);

    QString m_cataloguePath;
    std::unique_ptr<CatalogueInstanceLock> m_lock;
    QString m_socketName;
    QLocalServer* m_server = nullptr;
    bool m_finishing = false;
    // When the instance holding the catalogue last said it was finishing.
    std::chrono::steady_clock::time_point m_lastHeard;
    // What a waiting start has already said in the log, which its repeated
    // attempts do not say again.
    bool m_heardFinishing = false;
    QString m_strangersSocket;
};
