#pragma once

#include "FilmRoll.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QAbstractItemModel>
#include <QHash>

#include <optional>
#include <vector>

struct AppContext;

// The rolls of the catalogue in two sections that are always there:
// "Collections" (rolls without a folder) and "Folders", each in the
// database's own order, following the catalogue. The sections are rows of
// their own, neither enabled nor selectable; each roll is a child of its
// section. A collection's name is editable: a changed name is written at
// once to the catalogue.
//
// While a roll's metadata is being written its row reports that, with the
// fraction its writer has done. While a folder roll's folder is away (its
// drive unplugged, the folder moved: RollManager::awayRolls) its row says
// so, and its tooltip names the folder; the roll manager's notices bring
// that here, so nothing looks at the disk on the GUI thread.
class FilmRollListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    enum class Section { collections = 0, folders = 1 };
    enum Role {
        rollIDRole = Qt::UserRole + 1, // qint64
        isFolderRole,                  // bool
        isWritingRole,                 // bool
        progressRole,                  // double 0..1; invalid while no total is known
        isSectionRole,                 // bool
        isAwayRole,                    // bool: the roll's folder is not there
        isSilentRole,                  // bool: the roll is being written and exiftool has not answered for a while
    };

    FilmRollListModel(AppContext& context, QObject* parent = nullptr);

    QModelIndex sectionIndex(Section section) const;
    QModelIndex indexOfRoll(std::optional<qint64> rollID) const;
    std::optional<qint64> rollID(const QModelIndex& index) const;
    // The rolls as listed: the collections, then the folders.
    QList<qint64> listedOrder() const;
    // Both sections have received their first result.
    bool isLoaded() const { return m_loaded[0] && m_loaded[1]; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // Both sections have their first result (emitted once).
    void loaded();

private:
    void deliver(Section section);
    void writingChanged();
    void progressChanged(qint64 rollID);
    void folderChecked(qint64 rollID, bool away);
    const FilmRoll* roll(const QModelIndex& index) const;
    QModelIndex indexOfRoll(Section section, qint64 rollID) const;

    AppContext& m_context;
    QueryBinding<FilmRoll::Query>* m_queries[2];
    std::vector<FilmRoll> m_rolls[2];
    bool m_loaded[2] = {false, false};
    QSet<qint64> m_writing;
    QSet<qint64> m_away;
    QHash<qint64, QMetaObject::Connection> m_progressConnections;
};
