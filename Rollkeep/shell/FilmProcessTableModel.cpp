/*
 * Merges each new id-ordered list of film processes into the rows already held, and presents them
 * as a flat three-column table. Edits travel the other way: setData asks flags whether the cell
 * may change, then hands the value to the writer. The result reaches the table only through a
 * later setProcesses call. data and flags check an index with isRow before they look up its row.
 */
#include "FilmProcessTableModel.h"

#include "SymbolIcon.h"

#include <QGuiApplication>
#include <QPalette>

using namespace Qt::StringLiterals;

namespace {

QIcon tinted(const QString& resource, const QColor& color)
{
    const QIcon drawing(resource);
    QIcon icon;
    // One pixmap per device pixel ratio, so QIcon can pick a sharp one on ordinary and on
    // high-density screens.
    for (qreal ratio : { 1.0, 2.0 })
        icon.addPixmap(tintedPixmap(drawing, QSize(16, 16), ratio, color));
    return icon;
}

} // namespace

FilmProcessTableModel::FilmProcessTableModel(ProcessWriter writer, QObject* parent)
    : QAbstractTableModel(parent)
    , m_writer(std::move(writer))
{
    setIconColor(QGuiApplication::palette().color(QPalette::Text));
}

void FilmProcessTableModel::setIconColor(const QColor& color)
{
    m_pencil = tinted(u":/rollkeep/shell/pencil.svg"_s, color);
    m_slashedPencil = tinted(u":/rollkeep/shell/pencil.slash.svg"_s, color);
    // An empty table, as during the constructor's call, has no last row to name, so nothing is
    // signalled.
    if (!m_processes.isEmpty())
        Q_EMIT dataChanged(index(0, editable), index(rowCount() - 1, editable), { Qt::DecorationRole });
}

void FilmProcessTableModel::setProcesses(const QList<FilmProcess>& processes)
{
    // Both lists are in id order: walk them together.
    int row = 0;
    qsizetype next = 0;
    // Old ids 1, 2, 5 against new ids 1, 3, 5: 1 matches, 2 is below 3 and is removed, 3 is below
    // 5 and is inserted, 5 matches. Every process needs an id, since the ids are dereferenced
    // unchecked.
    while (row < m_processes.size() || next < processes.size()) {
        if (next == processes.size()
            || (row < m_processes.size() && *m_processes.at(row).id < *processes.at(next).id)) {
            beginRemoveRows({}, row, row);
            m_processes.removeAt(row);
            endRemoveRows();
            // The following old row has moved up into this position, so neither counter advances.
            continue;
        }
        // The new list still has an entry here, because the branch above takes every case where it
        // has run out.
        if (row == m_processes.size() || *processes.at(next).id < *m_processes.at(row).id) {
            beginInsertRows({}, row, row);
            m_processes.insert(row, processes.at(next));
            endInsertRows();
        } else if (m_processes.at(row) != processes.at(next)) {
            m_processes[row] = processes.at(next);
            Q_EMIT dataChanged(index(row, 0), index(row, columnCount_ - 1));
        }
        ++row;
        ++next;
    }
}

bool FilmProcessTableModel::isRow(const QModelIndex& index) const
{
    return index.isValid() && index.model() == this && index.row() < m_processes.size()
        && index.column() < columnCount_;
}

std::optional<int> FilmProcessTableModel::rowOf(qint64 id) const
{
    for (int row = 0; row < m_processes.size(); ++row)
        if (m_processes.at(row).id == id)
            return row;
    return std::nullopt;
}

int FilmProcessTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_processes.size());
}

int FilmProcessTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : columnCount_;
}

QVariant FilmProcessTableModel::data(const QModelIndex& index, int role) const
{
    if (!isRow(index))
        return {};
    const FilmProcess& row = m_processes.at(index.row());
    switch (index.column()) {
    case editable:
        if (role == Qt::DecorationRole)
            return row.isDefault ? m_slashedPencil : m_pencil;
        if (role == Qt::ToolTipRole || role == Qt::AccessibleTextRole)
            return row.isDefault ? u"Built-in process, cannot be changed"_s : u"Editable"_s;
        return {};
    case process:
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.process;
        return {};
    case processName:
        // A missing name appears as empty text; setData turns empty text back into no name, so the
        // two agree.
        if (role == Qt::DisplayRole || role == Qt::EditRole)
            return row.processName.value_or(QString());
        return {};
    }
    return {};
}

QVariant FilmProcessTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    switch (section) {
    case editable:
        return u"Editable"_s;
    case process:
        return u"Process"_s;
    case processName:
        return u"Process Name"_s;
    }
    return {};
}

Qt::ItemFlags FilmProcessTableModel::flags(const QModelIndex& index) const
{
    if (!isRow(index))
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    if (index.column() != editable && !m_processes.at(index.row()).isDefault)
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool FilmProcessTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // flags returns no flags for an index outside the table, so this test also protects the row
    // lookup below.
    if (role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    const FilmProcess& row = m_processes.at(index.row());
    const QString text = value.toString();
    // Unlike the process name, an empty text in this column is passed to the writer as it stands.
    if (index.column() == process)
        return m_writer(*row.id, process, text);
    // An empty name is no name.
    return m_writer(*row.id, processName, text.isEmpty() ? std::nullopt : std::optional<QString>(text));
}
