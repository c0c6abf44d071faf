#pragma once

#include "EventLoopWaits.h"
#include "RollManager.h"

#include <QSignalSpy>

// The reports of the roll manager's folder watches that a roll's folder
// was found there (the roll brought in step with it) or away
// (RollManager::rollFolderChecked), for tests to wait for the watch's
// reading instead of a time. Made before the rolls it waits for, so that no
// report is missed.
class FolderChecks {
public:
    explicit FolderChecks(RollManager& manager) : m_spy(&manager, &RollManager::rollFolderChecked) {}

    // Waits, with a limit, for a report on the roll (with `away` as given)
    // that was not waited for yet; whether it came.
    bool waitFor(qint64 roll, bool away = false, int limitMs = 30000)
    {
        return eventually(
            [&] {
                for (qsizetype index = m_taken; index < m_spy.size(); ++index) {
                    const QList<QVariant>& report = m_spy.at(index);
                    if (report.at(0).toLongLong() == roll && report.at(1).toBool() == away) {
                        m_taken = index + 1;
                        return true;
                    }
                }
                return false;
            },
            limitMs);
    }

private:
    QSignalSpy m_spy;
    qsizetype m_taken = 0;
};
