/*
 * Keeps a two-level tree of titled sections and their rows, and announces a new grouping as
 * inserts, removals, moves and changes rather than as a reset. setSections hands the sections to
 * updateKeyedRows, and its refresh hook calls refreshSection, which does the same for the rows
 * inside one section. A header's index carries a null internal pointer, a row's index the pointer
 * to its section node; parent, rowCount, data, flags and selectionAt tell the two levels apart by
 * that pointer.
 */
#include "SectionedListModel.h"

#include "KeyedRows.h"
#include "LibraryRoles.h"

SectionedListModel::SectionedListModel(QObject* parent)
    : QAbstractItemModel(parent)
{ }

SectionedListModel::~SectionedListModel() = default;

void SectionedListModel::setSections(const QList<Section>& sections)
{
    // Ties updateKeyedRows to the top level: the begin and end hooks use an invalid parent, so
    // their row numbers count sections.
    struct Hooks
    {
        SectionedListModel& model;
        QString key(const std::unique_ptr<SectionNode>& node) const
        {
            // NFC gives "é" one key whether it is stored as U+00E9 or as e followed by U+0301.
            // Both key functions must normalise alike, or an existing section would not be matched
            // with its successor.
            return node->title.normalized(QString::NormalizationForm_C);
        }
        QString key(const Section& section) const
        {
            return section.title.normalized(QString::NormalizationForm_C);
        }
        std::unique_ptr<SectionNode> make(const Section& section) const
        {
            // The node comes with its rows already filled in, so a new section needs no row
            // inserts of its own.
            return std::make_unique<SectionNode>(SectionNode {
                section.title, std::vector<SidebarSelection>(section.rows.begin(), section.rows.end()) });
        }
        bool refresh(std::unique_ptr<SectionNode>& node, const Section& section)
        {
            // The row is looked up by the node's address at the moment of the call, because
            // changes to other sections may have shifted it.
            return model.refreshSection(model.sectionRow(node.get()), *node, section);
        }
        void beginRemove(int first, int last) { model.beginRemoveRows({}, first, last); }
        void endRemove() { model.endRemoveRows(); }
        void beginInsert(int first, int last) { model.beginInsertRows({}, first, last); }
        void endInsert() { model.endInsertRows(); }
        // Qt takes the destination as the row before which the moved one lands, counted before the
        // move: from 0 with to 2 ends at row 1.
        void beginMove(int from, int to) { model.beginMoveRows({}, from, from, {}, to); }
        void endMove() { model.endMoveRows(); }
        void changed(int row) { Q_EMIT model.dataChanged(model.index(row, 0), model.index(row, 0)); }
    } hooks { *this };
    updateKeyedRows(m_sections, std::vector<Section>(sections.begin(), sections.end()), hooks);
}

// Updates the rows of one section in place and announces them itself; the result tells only
// whether the header's title changed.
bool SectionedListModel::refreshSection(int row, SectionNode& node, const Section& section)
{
    const QModelIndex parent = index(row, 0);
    struct Hooks
    {
        SectionedListModel& model;
        const QModelIndex& parent;
        // Ids are not unique across kinds, so rows of one section need to be of one kind for their
        // keys to be distinct.
        qint64 key(const SidebarSelection& selection) const { return selection.id(); }
        SidebarSelection make(const SidebarSelection& selection) const { return selection; }
        bool refresh(SidebarSelection& current, const SidebarSelection& next) const
        {
            // The whole payload is compared here, not just the id: an edited record replaces the
            // old one and counts as changed, an equal one leaves the row alone.
            if (current == next)
                return false;
            current = next;
            return true;
        }
        void beginRemove(int first, int last) { model.beginRemoveRows(parent, first, last); }
        void endRemove() { model.endRemoveRows(); }
        void beginInsert(int first, int last) { model.beginInsertRows(parent, first, last); }
        void endInsert() { model.endInsertRows(); }
        void beginMove(int from, int to) { model.beginMoveRows(parent, from, from, parent, to); }
        void endMove() { model.endMoveRows(); }
        void changed(int row)
        {
            const QModelIndex changed = model.index(row, 0, parent);
            Q_EMIT model.dataChanged(changed, changed);
        }
    } hooks { *this, parent };
    updateKeyedRows(
        node.rows, std::vector<SidebarSelection>(section.rows.begin(), section.rows.end()), hooks);
    // An exact comparison, unlike the normalised key: a title that goes from the composed to the
    // decomposed "é" stays the same section but is stored anew and reported as changed.
    if (node.title == section.title)
        return false;
    node.title = section.title;
    return true;
}

QList<SectionedListModel::Section> SectionedListModel::sections() const
{
    QList<Section> result;
    for (const auto& node : m_sections)
        result.append(Section { node->title, QList<SidebarSelection>(node->rows.begin(), node->rows.end()) });
    return result;
}

// Compares addresses without dereferencing the pointer, so a node no longer in the list gives -1.
int SectionedListModel::sectionRow(const SectionNode* node) const
{
    for (size_t row = 0; row < m_sections.size(); ++row) {
        if (m_sections[row].get() == node)
            return int(row);
    }
    return -1;
}

std::optional<SidebarSelection> SectionedListModel::selectionAt(const QModelIndex& index) const
{
    if (!index.isValid() || !index.internalPointer() || index.model() != this)
        return std::nullopt;
    // The row is not checked against the section's size, so the index must be current, not one
    // kept from before a change.
    const auto* node = static_cast<const SectionNode*>(index.internalPointer());
    return node->rows[size_t(index.row())];
}

QModelIndex SectionedListModel::indexOf(const SidebarSelection& selection) const
{
    for (size_t section = 0; section < m_sections.size(); ++section) {
        const auto& rows = m_sections[section]->rows;
        for (size_t row = 0; row < rows.size(); ++row) {
            // Matching by kind and id still finds a row after other fields of its record were
            // edited. When several sections list the same record, the first one wins.
            if (rows[row].kind() == selection.kind() && rows[row].id() == selection.id())
                return createIndex(int(row), 0, m_sections[section].get());
        }
    }
    return {};
}

QModelIndex SectionedListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    // Nodes live on the heap, so this pointer stays the same when m_sections grows or is
    // reordered.
    return createIndex(row, column, m_sections[size_t(parent.row())].get());
}

QModelIndex SectionedListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid() || !child.internalPointer())
        return {};
    const int row = sectionRow(static_cast<const SectionNode*>(child.internalPointer()));
    return row < 0 ? QModelIndex() : createIndex(row, 0, nullptr);
}

int SectionedListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    // Rows are leaves, and by Qt's convention only column 0 has children.
    if (parent.internalPointer() || parent.column() != 0)
        return 0;
    return int(m_sections[size_t(parent.row())]->rows.size());
}

int SectionedListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

QVariant SectionedListModel::data(const QModelIndex& index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (!index.internalPointer()) {
        if (role == Qt::DisplayRole)
            return m_sections[size_t(index.row())]->title;
        if (role == LibraryRoles::section)
            return true;
        return {};
    }
    // Dereferencing is allowed here: checkIndex has confirmed the model and range, and the header
    // case has returned above, so selectionAt has a value.
    return rowData(*selectionAt(index), role);
}

Qt::ItemFlags SectionedListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (!index.internalPointer())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
}
