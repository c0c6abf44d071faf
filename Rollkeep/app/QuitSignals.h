#pragma once

#include <QObject>

#include <thread>

// Turns SIGTERM and SIGINT (a desktop session logging out, Ctrl+C in a
// terminal) into a signal on the GUI thread, so that the application can end
// as it does when the user quits instead of dying where it stands.
//
// The handler only writes the signal's number into a pipe (all a signal
// handler may safely do); a thread of this object's reads it, arms the quit
// bound (QuitBound) at once, so that the process ends even when the GUI
// thread never gets to the signal, and posts it to the owner's thread. The
// newest instance gets the signals; when it goes, both signals get their
// default action back.
class QuitSignals : public QObject {
    Q_OBJECT

public:
    explicit QuitSignals(QObject* parent = nullptr);
    ~QuitSignals() override;

Q_SIGNALS:
    void received(int signalNumber);

private:
    void readPipe();

    std::thread m_reader;
    int m_readEnd = -1;
    int m_writeEnd = -1;
};
