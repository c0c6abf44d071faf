#pragma once

#include <QByteArray>
#include <QTemporaryFile>

// Sends the process's standard output into a temporary file for as long as
// it lives (or until text() is called) and gives back what was written.
class CapturedStandardOutput {
public:
    CapturedStandardOutput();
    ~CapturedStandardOutput();
    CapturedStandardOutput(const CapturedStandardOutput&) = delete;
    CapturedStandardOutput& operator=(const CapturedStandardOutput&) = delete;

    // Restores standard output and returns everything written meanwhile.
    QByteArray text();
    // The same, as non-empty lines.
    QStringList lines();

private:
    void restore();

    QTemporaryFile m_file;
    int m_saved = -1;
};
