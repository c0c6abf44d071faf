#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QMessageBox>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <optional>

class DatabaseQueue;
class FilmProcessTableModel;
class QTableView;
class QToolButton;
struct AppContext;

// The settings window's "Film Processes" tab: every film process of the
// catalogue in id order. The four built-in processes are shown read-only;
// the user's own can be renamed, given a process name, added ("New
// Process", "New Process 2", …) and removed. Each change is one blocking
// write on the catalogue's queue; the table then shows what the catalogue
// holds.
//
// A process that film stocks still use is not removed, and a process is not
// renamed to another process's name: a message says why (the catalogue
// would refuse either anyway).
class FilmProcessTable : public QWidget
{
    Q_OBJECT

public:
    explicit FilmProcessTable(AppContext& context, QWidget* parent = nullptr);
    ~FilmProcessTable() override;

    QTableView* table() const { return m_table; }
    FilmProcessTableModel* model() const { return m_model; }
    QToolButton* addButton() const { return m_add; }
    QToolButton* removeButton() const { return m_remove; }
    // The ids of the selected rows.
    QSet<qint64> selection() const;
    // The refusal shown by the last Remove or rename, while it is open.
    QMessageBox* refusal() const { return m_refusal; }

    // The buttons' actions.
    void addProcess();
    void removeSelected();

private:
    // A rename onto another process's name changes neither and says why.
    bool write(qint64 id, int column, const std::optional<QString>& value);
    void showRefusal(const QString& text, const QString& informativeText);
    void showProcesses();
    void select(const QSet<qint64>& ids);

    DatabaseQueue& m_database;
    QueryBinding<FilmProcess::Query>* m_processes;
    FilmProcessTableModel* m_model;
    QTableView* m_table;
    QToolButton* m_add;
    QToolButton* m_remove;
    // A process just added, selected as soon as the table lists it.
    std::optional<qint64> m_pendingSelection;
    QPointer<QMessageBox> m_refusal;
};
