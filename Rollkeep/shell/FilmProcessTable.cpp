/*
 * Shows the film processes in an editable table with buttons to add and remove them. Rows come
 * from a query binding: each delivered result goes through showProcesses() into the model. Edits
 * run the other way, from the delegate through the model's callback to write(), which decides
 * inside a database transaction and reports whether the value was taken. Adding leaves the new id
 * in m_pendingSelection until the row is listed, since the insert and the delivery of the new rows
 * are separate steps.
 */
#include "FilmProcessTable.h"

#include "AppContext.h"
#include "DatabaseQueue.h"
#include "FilmProcessDelegate.h"
#include "FilmProcessEditing.h"
#include "FilmProcessTableModel.h"
#include "SymbolIcon.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMessageBox>
#include <QStyleOptionHeader>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <exception>

using namespace Qt::StringLiterals;

namespace {

struct ColumnWidth
{
    int minimum;
    int maximum;
};

// Indexed by the model's column number, so the order must follow the model's columns and each
// column needs an entry.
constexpr ColumnWidth columnWidths[] = { { 50, 50 }, { 50, 200 }, { 100, 200 } };

QToolButton* iconButton(const QString& title, Symbol symbol, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setText(title);
    button->setToolTip(title);
    button->setAccessibleName(title);
    button->setIcon(symbolIcon(symbol));
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setAutoRaise(true);
    // Lets the button take the focus by Tab as well as by click.
    button->setFocusPolicy(Qt::StrongFocus);
    return button;
}

// The width a header section needs to show its whole title.
int titleWidth(QHeaderView* header, int column)
{
    QStyleOptionHeader option;
    option.initFrom(header);
    option.section = column;
    option.text = header->model()->headerData(column, Qt::Horizontal).toString();
    option.fontMetrics = header->fontMetrics();
    const int fromStyle = header->style()->sizeFromContents(QStyle::CT_HeaderSection, &option, QSize(), header).width();
    // The header's own measure adds what it draws beside the title.
    return qMax(fromStyle, header->sectionSizeHint(column));
}

QString quotedNames(const QList<FilmProcess>& processes)
{
    QStringList names;
    for (const FilmProcess& process : processes)
        names << u"\u201C%1\u201D"_s.arg(process.process);
    return names.join(u", "_s);
}

} // namespace

// The model's callback captures this table and calls write(), so an edit must not reach the model
// once the table's members are gone. The destructor sees to that.
FilmProcessTable::FilmProcessTable(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_database(context.database)
    , m_processes(new QueryBinding<FilmProcess::Query>(context.database, { true, true }, this))
    , m_model(new FilmProcessTableModel(
          [this](qint64 id, FilmProcessTableModel::Column column, const std::optional<QString>& value) {
              return write(id, column, value);
          },
          this))
    , m_table(new QTableView(this))
    , m_add(iconButton(u"Add"_s, Symbol::plus, this))
    , m_remove(iconButton(u"Remove"_s, Symbol::minus, this))
{
    m_model->setIconColor(palette().color(QPalette::Text));
    m_table->setObjectName(u"filmProcesses"_s);
    m_table->setModel(m_model);
    // A view does not take ownership of its delegate, so the table is made its parent.
    m_table->setItemDelegate(new FilmProcessDelegate(m_table));
    m_table->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_table->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
        | QAbstractItemView::AnyKeyPressed);
    m_table->setAlternatingRowColors(true);
    m_table->setShowGrid(false);
    m_table->setWordWrap(false);
    m_table->verticalHeader()->hide();

    QHeaderView* header = m_table->horizontalHeader();
    // One minimum applies to the whole header; the stricter range of a column is kept by the
    // resize handler below.
    header->setMinimumSectionSize(columnWidths[0].minimum);
    // The last column takes the room the others leave, so the columns fill the table.
    header->setStretchLastSection(true);
    header->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The fixed pencil column is as wide as its title needs, when that is
    // more than its own width.
    const int editableWidth = qMax(columnWidths[0].maximum, titleWidth(header, FilmProcessTableModel::editable));
    header->setSectionResizeMode(FilmProcessTableModel::editable, QHeaderView::Fixed);
    header->resizeSection(FilmProcessTableModel::editable, editableWidth);
    for (int column = 1; column < FilmProcessTableModel::columnCount_; ++column)
        header->resizeSection(column, columnWidths[column].maximum);
    // Each column keeps to its own range when the user drags its edge.
    connect(header, &QHeaderView::sectionResized, this, [header](int column, int, int size) {
        // Both columns may rightly be wider than their range: the first when its title needs more
        // room, the last because it stretches. Bounding them here would work against the header's
        // own layout.
        if (column == FilmProcessTableModel::editable || column == FilmProcessTableModel::columnCount_ - 1)
            return;
        const ColumnWidth range = columnWidths[column];
        const int bounded = qBound(range.minimum, size, range.maximum);
        // Resizing emits sectionResized again. A drag to 260 in a column limited to 200 is set
        // back to 200, and the second call finds nothing to change, which ends the recursion.
        if (bounded != size)
            header->resizeSection(column, bounded);
    });
    // Room for the built-in processes and a few of the user's own.
    m_table->setMinimumHeight(header->sizeHint().height() + 9 * m_table->verticalHeader()->defaultSectionSize());

    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(8, 0, 0, 0);
    buttons->addWidget(m_add);
    buttons->addWidget(m_remove);
    buttons->addStretch();

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_table, 1);
    layout->addLayout(buttons);

    connect(m_add, &QToolButton::clicked, this, &FilmProcessTable::addProcess);
    connect(m_remove, &QToolButton::clicked, this, &FilmProcessTable::removeSelected);
    connect(m_processes, &QueryBindingBase::resultDelivered, this, &FilmProcessTable::showProcesses);
}

// Left to the base class, the view would be destroyed after this class's own members, and a late
// commit would call write() on an object already half gone.
FilmProcessTable::~FilmProcessTable()
{
    // A field still open commits as it goes: while this table is whole.
    delete m_table;
}

QSet<qint64> FilmProcessTable::selection() const
{
    QSet<qint64> ids;
    // Rows are selected whole, so selectedRows() reports each of them once. The id is dereferenced
    // without a test, which relies on every listed process having been stored.
    for (const QModelIndex& row : m_table->selectionModel()->selectedRows())
        ids.insert(*m_model->processes().at(row.row()).id);
    return ids;
}

// Returns false when the value was not taken, either because another process holds the name or
// because the database threw. Only the process column needs the search for a holder; the other
// column is written straight away.
bool FilmProcessTable::write(qint64 id, int column, const std::optional<QString>& value)
{
    const QString name = value.value_or(QString());
    std::optional<FilmProcess> renamed;
    std::optional<FilmProcess> holder;
    try {
        // The search and the update share one transaction, so no other write can take the name
        // between them. Renaming "E-6" to a "C-41" that another process holds finds the holder,
        // skips the update and returns false.
        m_database.write([&](Database& database) {
            if (column != FilmProcessTableModel::process) {
                FilmProcessEditing::setProcessName(database, id, value);
                return;
            }
            // Read before the update for the message, which has to quote the name the process
            // keeps.
            renamed = FilmProcess::fetchOne(database, id);
            holder = FilmProcessEditing::processNamed(database, name, id);
            if (!holder)
                FilmProcessEditing::setProcess(database, id, name);
        });
    } catch (const std::exception&) {
        // The table keeps showing what the catalogue holds.
        return false;
    }
    // The message waits until the transaction has ended. If the row itself has gone, there is no
    // kept name to quote and no message is shown.
    if (holder && renamed)
        showRefusal(u"The name \u201C%1\u201D is taken by another process."_s.arg(name),
            u"\u201C%1\u201D keeps its name. Each process needs a name of its own."_s.arg(renamed->process));
    return !holder;
}

void FilmProcessTable::showRefusal(const QString& text, const QString& informativeText)
{
    // At most one refusal is open: a new one replaces the last. Deleting a null pointer does
    // nothing, so the first call needs no test.
    delete m_refusal.data();
    m_refusal = new QMessageBox(QMessageBox::Warning, u"Film Processes"_s, text, QMessageBox::Ok, this);
    // The text can contain names the user typed, which must appear literally and not be read as
    // rich text.
    m_refusal->setTextFormat(Qt::PlainText);
    m_refusal->setInformativeText(informativeText);
    m_refusal->setWindowModality(Qt::WindowModal);
    m_refusal->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once instead of running a nested event loop, so the edit that led here can finish
    // closing its field.
    m_refusal->open();
}

void FilmProcessTable::addProcess()
{
    try {
        const FilmProcess added
            = m_database.write([](Database& database) { return FilmProcessEditing::addProcess(database); });
        // Set before showProcesses(), which looks for this id and opens the name field once the
        // row is there.
        m_pendingSelection = added.id;
        // Selected now when the table already lists it, else when it arrives.
        showProcesses();
    } catch (const std::exception&) {
        // Nothing was added; the table is unchanged.
    }
}

void FilmProcessTable::removeSelected()
{
    const QSet<qint64> ids = selection();
    try {
        // Check and deletion share one transaction and are all or nothing: with 4, 5 and 6
        // selected and 5 in use, none is deleted and the message names 5. Built-in processes in
        // the selection are passed over by both statements.
        const QList<FilmProcess> inUse = m_database.write([&](Database& database) {
            QList<FilmProcess> used = FilmProcessEditing::processesInUse(database, ids);
            if (used.isEmpty())
                FilmProcessEditing::removeProcesses(database, ids);
            return used;
        });
        if (!inUse.isEmpty()) {
            showRefusal((inUse.size() == 1 ? u"The process %1 cannot be removed: film stocks use it."_s
                                           : u"The processes %1 cannot be removed: film stocks use them."_s)
                            .arg(quotedNames(inUse)),
                u"Choose another process for those film stocks first."_s);
            // Leaves before the selection is cleared, so the refused rows stay selected.
            return;
        }
    } catch (const std::exception&) {
        // Nothing was removed; the table is unchanged.
    }
    m_table->clearSelection();
}

void FilmProcessTable::showProcesses()
{
    // The model is filled first, because rowOf() below searches the rows it now holds. An id not
    // found stays pending for the next delivery.
    m_model->setProcesses(m_processes->value());
    if (!m_pendingSelection)
        return;
    if (const std::optional<int> row = m_model->rowOf(*m_pendingSelection)) {
        select({ *m_pendingSelection });
        const QModelIndex name = m_model->index(*row, FilmProcessTableModel::process);
        m_table->scrollTo(name);
        // Cleared once the row is found, so later deliveries neither select it again nor reopen
        // its field.
        m_pendingSelection.reset();
        // The new process is named at once: typing replaces its name, and a
        // key meant for it never reaches the button that was pressed.
        m_table->setCurrentIndex(name);
        m_table->edit(name);
    }
}

void FilmProcessTable::select(const QSet<qint64>& ids)
{
    QItemSelection rows;
    for (qint64 id : ids)
        if (const std::optional<int> row = m_model->rowOf(id))
            rows.select(
                m_model->index(*row, 0), m_model->index(*row, FilmProcessTableModel::columnCount_ - 1));
    // Replaces the earlier selection. Ids without a row were skipped above, so if none is listed
    // the selection ends up empty.
    m_table->selectionModel()->select(rows, QItemSelectionModel::ClearAndSelect);
    if (!rows.isEmpty())
        m_table->selectionModel()->setCurrentIndex(rows.first().topLeft(), QItemSelectionModel::NoUpdate);
}
