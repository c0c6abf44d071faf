/*
 * Serves the rolls as a tree of two fixed section rows with each section's rolls below. Two
 * queries feed m_rolls through deliver, which announces each new result as single row changes
 * rather than a reset, so views can keep their selection. Writing and away states arrive
 * separately, as sets of roll ids from the activity manager and the roll manager, and data() joins
 * them to the row. An index carries its section in the internal id, and index, parent and roll
 * rely on the same encoding.
 */
#include "FilmRollListModel.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "ExiftoolProgress.h"
#include "FilmRollLabel.h"
#include "FilmRollWriter.h"
#include "KeyedRows.h"
#include "LabelRoles.h"
#include "RollManager.h"
#include "SidebarProgressViewStyle.h"

namespace {

// Section rows have this internal id; a roll row carries its section + 1.
constexpr quintptr sectionRow = 0;

QString sectionTitle(FilmRollListModel::Section section)
{
    return section == FilmRollListModel::Section::collections ? QStringLiteral("Collections")
                                                              : QStringLiteral("Folders");
}

// The model's row signals for one section, as updateKeyedRows calls them.
struct SectionHooks
{
    // QAbstractItemModel's begin and end functions are protected, so deliver wraps them in lambdas
    // that this outside struct can call.
    std::function<void(int, int)> beginRemoveRows, beginInsertRows;
    std::function<void(int, int)> beginMoveRow;
    std::function<void()> endRemoveRows, endInsertRows, endMoveRows;
    std::function<void(int)> rowChanged;

    // Rows are matched between results by roll id, so a renamed roll keeps its row. A roll without
    // an id counts as -1.
    static qint64 key(const FilmRoll& roll) { return roll.id.value_or(-1); }
    FilmRoll make(const FilmRoll& roll) { return roll; }
    // Reports whether the row really differed, and overwrites it only then.
    bool refresh(FilmRoll& row, const FilmRoll& roll)
    {
        if (row == roll)
            return false;
        row = roll;
        return true;
    }
    void beginRemove(int first, int last) { beginRemoveRows(first, last); }
    void endRemove() { endRemoveRows(); }
    void beginInsert(int first, int last) { beginInsertRows(first, last); }
    void endInsert() { endInsertRows(); }
    void beginMove(int from, int to) { beginMoveRow(from, to); }
    void endMove() { endMoveRows(); }
    void changed(int row) { rowChanged(row); }
};

} // namespace

FilmRollListModel::FilmRollListModel(AppContext& context, QObject* parent)
    : QAbstractItemModel(parent)
    , m_context(context)
    , m_queries{new QueryBinding<FilmRoll::Query>(context.database, {FilmRoll::Query::Filter::isCollection}, this),
                new QueryBinding<FilmRoll::Query>(context.database, {FilmRoll::Query::Filter::isFolder}, this)}
{
    // The section's number indexes m_queries, m_rolls and m_loaded alike, so the initializer has
    // to list the collections query first and the folders query second.
    for (Section section : {Section::collections, Section::folders})
        connect(m_queries[int(section)], &QueryBindingBase::resultDelivered, this,
                [this, section] { deliver(section); });
    connect(&m_context.activity, &ActivityManager::metadataWritingChanged, this, &FilmRollListModel::writingChanged);
    // Picks up the writes already running, which the signal connected above will not announce
    // again.
    writingChanged();
    // Connected before the rolls away now are read, so that no change
    // between the two is missed; the notices come from the watchers'
    // threads and are queued here.
    connect(&m_context.rollManager, &RollManager::rollFolderChecked, this, &FilmRollListModel::folderChecked);
    m_away = m_context.rollManager.awayRolls();
}

void FilmRollListModel::folderChecked(qint64 rollID, bool away)
{
    // A notice that tells nothing new is dropped. This happens when a change was queued after the
    // connection was made and awayRolls had already included it.
    if (m_away.contains(rollID) == away)
        return;
    if (away)
        m_away.insert(rollID);
    else
        m_away.remove(rollID);
    // The roll may not be listed yet. Its state is kept in m_away all the same, and data() finds
    // it there once the row arrives.
    const QModelIndex row = indexOfRoll(rollID);
    if (row.isValid())
        Q_EMIT dataChanged(row, row, {isAwayRole, Qt::ToolTipRole});
}

void FilmRollListModel::deliver(Section section)
{
    const int s = int(section);
    const QList<FilmRoll>& fetched = m_queries[s]->value();
    const std::vector<FilmRoll> items(fetched.begin(), fetched.end());
    const QModelIndex parent = sectionIndex(section);
    // The hooks capture locals by reference and so must not outlive this call. beginMoveRows
    // counts its destination as before the move: taking row 0 to just behind row 2 needs a
    // destination of 3, not 2.
    SectionHooks hooks{
        [&](int first, int last) { beginRemoveRows(parent, first, last); },
        [&](int first, int last) { beginInsertRows(parent, first, last); },
        [&](int from, int to) { beginMoveRows(parent, from, from, parent, to); },
        [&] { endRemoveRows(); },
        [&] { endInsertRows(); },
        [&] { endMoveRows(); },
        [&](int row) {
            const QModelIndex changed = index(row, 0, parent);
            Q_EMIT dataChanged(changed, changed);
        },
    };
    // Edits m_rolls[s] in place while the hooks announce each step, as views may read the model
    // between steps.
    updateKeyedRows(m_rolls[s], items, hooks);
    // An empty first result counts as well. If the collections come first, m_loaded is {true,
    // false} and nothing is emitted; the folders then complete it and emit loaded, and later
    // results skip this block.
    if (!m_loaded[s]) {
        m_loaded[s] = true;
        if (isLoaded())
            Q_EMIT loaded();
    }
}

void FilmRollListModel::writingChanged()
{
    const QSet<qint64> now = m_context.activity.metadataWriting();
    // The ids in just one of the two sets. With m_writing {3, 5} and now {5, 8} these are 3 and 8:
    // roll 3 is disconnected, roll 8 connected, and roll 5 keeps its connection.
    const QSet<qint64> changed = (now - m_writing) + (m_writing - now);
    for (qint64 id : m_writing - now)
        disconnect(m_progressConnections.take(id));
    for (qint64 id : now - m_writing) {
        // The writer exists once its roll is written; it is not asked for
        // before, as each keeps threads of its own.
        const std::shared_ptr<ExiftoolProgress> progress = m_context.activity.writer(id).progress();
        m_progressConnections.insert(id, connect(progress.get(), &ExiftoolProgress::changed, this,
                                                 [this, id] { progressChanged(id); }));
    }
    // Replaced before the rows are announced, because data() answers isWritingRole from m_writing
    // and a view would otherwise read the old state.
    m_writing = now;
    for (qint64 id : changed)
        progressChanged(id);
}

void FilmRollListModel::progressChanged(qint64 rollID)
{
    // A roll can be written without being listed; no signal is needed then, since a view reads the
    // roles when the row appears.
    const QModelIndex row = indexOfRoll(rollID);
    if (row.isValid())
        Q_EMIT dataChanged(row, row, {isWritingRole, progressRole});
}

QModelIndex FilmRollListModel::sectionIndex(Section section) const
{
    return createIndex(int(section), 0, sectionRow);
}

QModelIndex FilmRollListModel::indexOfRoll(Section section, qint64 rollID) const
{
    const std::vector<FilmRoll>& rolls = m_rolls[int(section)];
    // The id is an optional, and an empty one never equals a number, so rolls without an id are
    // passed over.
    for (size_t row = 0; row < rolls.size(); ++row)
        if (rolls[row].id == rollID)
            return createIndex(int(row), 0, quintptr(section) + 1);
    return {};
}

QModelIndex FilmRollListModel::indexOfRoll(std::optional<qint64> rollID) const
{
    if (!rollID)
        return {};
    const QModelIndex collection = indexOfRoll(Section::collections, *rollID);
    return collection.isValid() ? collection : indexOfRoll(Section::folders, *rollID);
}

std::optional<qint64> FilmRollListModel::rollID(const QModelIndex& index) const
{
    const FilmRoll* shown = roll(index);
    return shown ? shown->id : std::nullopt;
}

QList<qint64> FilmRollListModel::listedOrder() const
{
    QList<qint64> ids;
    for (const std::vector<FilmRoll>& rolls : m_rolls)
        for (const FilmRoll& listed : rolls)
            if (listed.id)
                ids.append(*listed.id);
    return ids;
}

// Gives the roll behind an index, or null for a section row, another model's index or a row past
// the end. The pointer leads into m_rolls and holds only until that section's rows next change, so
// callers use it at once and do not keep it.
const FilmRoll* FilmRollListModel::roll(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() == sectionRow)
        return nullptr;
    // The section row was ruled out above; its id of 0 would wrap around when 1 is subtracted.
    const std::vector<FilmRoll>& rolls = m_rolls[index.internalId() - 1];
    return index.row() < int(rolls.size()) ? &rolls[index.row()] : nullptr;
}

QModelIndex FilmRollListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < 2 ? createIndex(row, 0, sectionRow) : QModelIndex();
    // The id is tested first because only a section's row number may index m_rolls; a roll's row
    // number could lie beyond its two entries.
    if (parent.internalId() != sectionRow || row >= int(m_rolls[parent.row()].size()))
        return {};
    // The third folder, row 2 under section 1, gets the internal id 2; parent() subtracts 1 and
    // arrives at section 1 again.
    return createIndex(row, 0, quintptr(parent.row()) + 1);
}

QModelIndex FilmRollListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || child.internalId() == sectionRow)
        return {};
    return sectionIndex(Section(child.internalId() - 1));
}

int FilmRollListModel::rowCount(const QModelIndex& parent) const
{
    // The sections count before any result has come, so deliver has a valid parent for the first
    // rows it inserts.
    if (!parent.isValid())
        return 2;
    if (parent.column() != 0 || parent.internalId() != sectionRow)
        return 0;
    return int(m_rolls[parent.row()].size());
}

int FilmRollListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant FilmRollListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    if (index.internalId() == sectionRow) {
        if (role == Qt::DisplayRole)
            return sectionTitle(Section(index.row()));
        if (role == isSectionRole)
            return true;
        return {};
    }
    const FilmRoll* shown = roll(index);
    if (!shown)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return shown->name;
    case LabelRoles::symbol:
        return FilmRollLabel::systemImage(*shown);
    case rollIDRole:
        return shown->id ? QVariant(*shown->id) : QVariant();
    case isFolderRole:
        return shown->isDirectory();
    case isSectionRole:
        return false;
    case isWritingRole:
        return shown->id && m_writing.contains(*shown->id);
    // The check of m_writing comes first so that the writer is asked for only while the roll is
    // being written.
    case isSilentRole:
        return shown->id && m_writing.contains(*shown->id)
            && !m_context.activity.writer(shown->id).progress()->isAnswering();
    case isAwayRole:
        return shown->id && m_away.contains(*shown->id);
    case Qt::ToolTipRole:
        // A missing folder takes precedence over a silent exiftool; the second is looked at only
        // if the first gives no text.
        if (shown->id && m_away.contains(*shown->id) && shown->directoryURL)
            return QStringLiteral("The folder %1 is not there. It may be on a drive that is not connected.")
                .arg(*shown->directoryURL);
        if (data(index, isSilentRole).toBool())
            return QStringLiteral("exiftool has not answered for a while. Choose Film Roll \u203A Stop Writing to "
                                  "stop the write, or wait: it is ended if it stays silent.");
        return {};
    case progressRole: {
        if (!shown->id || !m_writing.contains(*shown->id))
            return {};
        const std::optional<double> fraction
            = SidebarProgressViewStyle::fractionCompleted(*m_context.activity.writer(shown->id).progress());
        // An invalid value stands for an unknown total, and the delegate turns it back into an
        // empty optional.
        return fraction ? QVariant(*fraction) : QVariant();
    }
    default:
        return {};
    }
}

bool FilmRollListModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const FilmRoll* shown = roll(index);
    if (role != Qt::EditRole || !shown || shown->isDirectory())
        return false;
    const QString name = value.toString();
    // Closing the editor without a change ends here, so it causes no database write.
    if (name == shown->name)
        return false;
    if (!FilmRollLabel::writeName(m_context.database, shown->id, name))
        return false;
    // The row takes the name at once instead of waiting for the query to deliver it. It goes
    // through m_rolls because roll() gives only a const pointer.
    m_rolls[index.internalId() - 1][index.row()].name = name;
    Q_EMIT dataChanged(index, index);
    return true;
}

Qt::ItemFlags FilmRollListModel::flags(const QModelIndex& index) const
{
    const FilmRoll* shown = roll(index);
    // Sections end up here too, as roll() gives null for them; without flags they can be neither
    // selected nor edited.
    if (!shown)
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    // Matches the test in setData, which refuses folder rolls as well.
    if (!shown->isDirectory())
        flags |= Qt::ItemIsEditable;
    return flags;
}
