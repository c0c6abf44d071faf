/*
 * Deletes a sorted list of library items strictly one at a time. start enters next, which checks
 * the current item, starts its removal and is called again from the watcher once that has
 * succeeded. m_done is both the position of the current item and the number already deleted; stop
 * splits the list there for its report. The object ends itself with deleteLater after either
 * signal.
 */
#include "SidebarDeletion.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "DeleteConfirmation.h"
#include "RollManager.h"
#include "RollkeepError.h"

#include <QFutureWatcher>

#include <algorithm>
#include <tuple>

SidebarDeletion::SidebarDeletion(AppContext& context, QList<SidebarSelection> items, ListedRolls listedRolls,
                                 QObject* parent)
    : QObject(parent)
    , m_context(context)
    , m_items(std::move(items))
    , m_listedRolls(std::move(listedRolls))
{
    // The id breaks ties between items of one kind with equal descriptions, so their order does
    // not depend on how the caller listed them.
    std::stable_sort(m_items.begin(), m_items.end(), [](const SidebarSelection& left, const SidebarSelection& right) {
        return std::tuple(int(left.kind()), left.description(), left.id())
            < std::tuple(int(right.kind()), right.description(), right.id());
    });
}

// Connect to the signals before calling this, and call it once: an empty list emits finished, and
// a refused first item emits failed, before it returns.
void SidebarDeletion::start()
{
    next();
}

// With 5, 8, 9 listed, 5 gives 8, 8 gives 5 and 9 gives 8.
std::optional<qint64> SidebarDeletion::neighbour(const QList<qint64>& listed, qint64 rollID)
{
    const qsizetype position = listed.indexOf(rollID);
    if (position < 0 || listed.size() == 1)
        return std::nullopt;
    return position == 0 ? listed[1] : listed[position - 1];
}

std::optional<QString> SidebarDeletion::refusal(const ActivityManager& activity, const SidebarSelection& item)
{
    if (item.kind() != SidebarSelection::Kind::filmRoll || !activity.isWriting(item.rollID()))
        return std::nullopt;
    return QStringLiteral("Its metadata is being written into its scans. Wait until the write has finished, "
                          "then delete it.");
}

QFuture<void> SidebarDeletion::remove(const SidebarSelection& item)
{
    RollManager& rolls = m_context.rollManager;
    switch (item.kind()) {
    case SidebarSelection::Kind::camera:
        return rolls.deleteCameras(QList<RKCamera>{*item.cameraRecord()});
    case SidebarSelection::Kind::lens:
        // The lens itself, also when it was chosen under a camera.
        return rolls.deleteLenses(QList<RKLens>{*item.lensRecord()});
    case SidebarSelection::Kind::film:
        return rolls.deleteFilmStocks(QList<RKFilmStock>{*item.filmRecord()});
    case SidebarSelection::Kind::filmRoll: {
        const std::optional<qint64> rollID = item.rollID();
        if (!rollID)
            return QtFuture::makeReadyFuture();
        // Moves the selection only if this roll is the selected one. The list is asked for now, so
        // it reflects deletions it has already taken in.
        if (m_context.activity.selectedRollID() == rollID)
            m_context.activity.selectRollID(neighbour(m_listedRolls(), *rollID));
        return rolls.deleteRoll(rollID);
    }
    }
    return QtFuture::makeReadyFuture();
}

void SidebarDeletion::next()
{
    if (m_done == m_items.size()) {
        Q_EMIT finished();
        deleteLater();
        return;
    }
    // Checked just before each item rather than once at the start, since a write may begin while
    // earlier items are being deleted.
    if (const std::optional<QString> reason = refusal(m_context.activity, m_items[m_done])) {
        stop(*reason);
        return;
    }
    auto* watcher = new QFutureWatcher<void>(this);
    // Connected before setFuture, so the end of a future that is already finished is not missed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        try {
            // The future has finished, so this does not block; it rethrows an exception stored by
            // the removal.
            watcher->future().waitForFinished();
        } catch (const RollkeepError& error) {
            stop(error.description());
            return;
        } catch (const std::exception& error) {
            stop(QString::fromLocal8Bit(error.what()));
            return;
        }
        ++m_done;
        next();
    });
    watcher->setFuture(remove(m_items[m_done]));
}

void SidebarDeletion::stop(const QString& reason)
{
    QStringList deleted;
    QStringList notDeleted;
    // With three items and m_done at 1, the first is reported as deleted and the other two,
    // including the one that failed, as not deleted.
    for (qsizetype i = 0; i < m_items.size(); ++i)
        (i < m_done ? deleted : notDeleted).append(DeleteConfirmation::itemName(m_items[i]));
    Q_EMIT failed(deleted, notDeleted, reason);
    deleteLater();
}
