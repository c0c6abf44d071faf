#pragma once

#include <QByteArray>
#include <QString>

// The lock file that makes one process the holder of a catalogue, and in
// it the address where the holder listens for later starts.
//
// The lock is the kernel's (flock) on the open file, so it ends with the
// process that held it, however that ended: a file left by a killed holder
// is free at once, and no process number is ever guessed alive. The file is
// made readable by its owner only, since the address it holds is what lets
// a process ask the holder for its window.
class CatalogueInstanceLock {
public:
    enum class State {
        // This process holds the lock.
        held,
        // Another process holds it; its address can be read.
        heldElsewhere,
        // The file cannot be made or locked (a folder that refuses new
        // files, say); error() says why.
        unavailable,
    };

    explicit CatalogueInstanceLock(QString path);
    ~CatalogueInstanceLock();
    CatalogueInstanceLock(const CatalogueInstanceLock&) = delete;
    CatalogueInstanceLock& operator=(const CatalogueInstanceLock&) = delete;

    QString path() const { return m_path; }

    // Tries once, without waiting. A held lock is kept until the object
    // goes, which removes the file.
    State tryLock();
    // The system's reason for the last `unavailable`.
    QString error() const { return m_error; }

    // The holder: writes where it listens, in place of what the file held.
    bool publish(const QByteArray& address);
    // Another process holds the lock: the address it wrote, empty while it
    // has written none (it is starting). Only one whole line of at most
    // addressLimit bytes counts; anything else in the file reads as empty.
    QByteArray publishedAddress() const;

    static constexpr qsizetype addressLimit = 200;

private:
    void close();

    QString m_path;
    int m_descriptor = -1;
    bool m_held = false;
    QString m_error;
};
