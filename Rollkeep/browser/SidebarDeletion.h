#pragma once

#include "SidebarSelection.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QStringList>

#include <functional>
#include <optional>

class ActivityManager;
struct AppContext;

// One confirmed deletion of the library sidebar: the items one after the
// other (cameras, lenses, film stocks, rolls, each kind by name, so that a
// report reads in a stable order), each in a write of its own through the
// roll manager. Before a roll
// goes, the roll selection moves to its neighbour in the order the roll list
// shows (the next roll when it is the first listed, else the previous one;
// none when it is the only roll); when that fails, the roll stays.
//
// A roll whose metadata is being written is never deleted: reaching it
// stops the deletion as a failure would.
//
// The first failure stops the deletion: the items already deleted stay
// deleted, the others stay, and `failed` names both.
class SidebarDeletion : public QObject
{
    Q_OBJECT

public:
    // The rolls in the order the roll list shows them.
    using ListedRolls = std::function<QList<qint64>()>;

    SidebarDeletion(AppContext& context, QList<SidebarSelection> items, ListedRolls listedRolls,
                    QObject* parent = nullptr);

    // Starts with the first item; the object deletes itself after
    // `finished` or `failed`.
    void start();

    // The roll to select instead of `rollID` before it is deleted; none
    // when it is the only roll or not listed.
    static std::optional<qint64> neighbour(const QList<qint64>& listed, qint64 rollID);

    // Why the item cannot be deleted now, if it cannot: a roll in the
    // activity manager's writing set.
    static std::optional<QString> refusal(const ActivityManager& activity, const SidebarSelection& item);

Q_SIGNALS:
    void finished();
    void failed(const QStringList& deleted, const QStringList& notDeleted, const QString& reason);

private:
    void next();
    QFuture<void> remove(const SidebarSelection& item);
    void stop(const QString& reason);

    AppContext& m_context;
    QList<SidebarSelection> m_items;
    ListedRolls m_listedRolls;
    qsizetype m_done = 0;
};
