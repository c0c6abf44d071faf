#pragma once

#include "RollkeepError.h"

#include <QtGlobal>

#include <atomic>

// How far an import running on another thread has come, for the thread
// that shows it, and the flag that cancels it. Safe from any thread.
class ModelImportProgress {
public:
    // What the import throws once cancelled, inside its transaction, which
    // is then rolled back whole.
    class Cancelled : public RollkeepError {
    public:
        QString description() const override;
        ROLLKEEP_ERROR_CLONEABLE(Cancelled)
    };

    // The records the import goes through; none until it knows them.
    void setTotal(qint64 total) { m_total.store(total); }
    qint64 total() const { return m_total.load(); }
    qint64 completed() const { return m_completed.load(); }

    // One more record is placed. Throws Cancelled when the import was
    // cancelled meanwhile.
    void advance();
    // Throws Cancelled when the import was cancelled.
    void checkCancelled() const;

    void cancel() { m_cancelled.store(true); }
    bool isCancelled() const { return m_cancelled.load(); }

private:
    std::atomic<qint64> m_total{0};
    std::atomic<qint64> m_completed{0};
    std::atomic<bool> m_cancelled{false};
};
