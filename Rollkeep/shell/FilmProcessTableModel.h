#pragma once

#include "FilmProcess.h"

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>

#include <functional>
#include <optional>

// The rows of the film-process settings table: every process in id order,
// with the columns "Editable" (a pencil, slashed for the built-in rows),
// "Process" and "Process Name". Only user rows are editable.
//
// setData writes through the writer it was given and changes no row itself:
// rows change only when the observed query delivers what the catalogue
// holds, so a name the catalogue ignored shows as stored, not as typed.
class FilmProcessTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column { editable, process, processName, columnCount_ };

    // Writes one column of one process; false when the write failed.
    using ProcessWriter = std::function<bool(qint64 id, Column column, const std::optional<QString>& value)>;

    explicit FilmProcessTableModel(ProcessWriter writer, QObject* parent = nullptr);

    // The catalogue's processes; rows are matched by id, so a changed row
    // reports dataChanged and keeps its selection.
    void setProcesses(const QList<FilmProcess>& processes);
    const QList<FilmProcess>& processes() const { return m_processes; }
    std::optional<int> rowOf(qint64 id) const;

    // The pencils are drawn in this colour.
    void setIconColor(const QColor& color);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    bool isRow(const QModelIndex& index) const;

    ProcessWriter m_writer;
    QList<FilmProcess> m_processes;
    QIcon m_pencil;
    QIcon m_slashedPencil;
};
