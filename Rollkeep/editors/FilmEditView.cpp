/*
 * Edits a working copy of a film stock and gives the base sheet the steps that store, describe and
 * delete it. The form reads m_filmStock through a binding, and each change comes back through
 * edited(), which replaces the copy and updates whether it can be saved. m_opened stays untouched,
 * so that storeCopy() can pass both states on.
 */
#include "FilmEditView.h"

#include "AppContext.h"
#include "EditSheetLog.h"
#include "FilmStockForm.h"

#include <QLineEdit>

FilmEditView::FilmEditView(AppContext& context, const RKFilmStock& filmStock, bool removeOnCancel, QWidget* parent)
    : EditSheet(context.database, removeOnCancel, &lcFilmEditView, parent)
    , m_opened(filmStock)
    , m_filmStock(filmStock)
    , m_processes(new QueryBinding<FilmProcess::Query>(context.database, { true, false }, this))
{
    setWindowTitle(tr("Film Stock"));
    m_form = new FilmStockForm(Binding<RKFilmStock>([this] { return m_filmStock; },
                                   [this](const RKFilmStock& changed) { edited(changed); }),
        m_processes->value());
    setContent(m_form);
    updateSaveEnabled();
    m_form->manufacturerField()->setFocus(Qt::OtherFocusReason);
    connect(m_processes, &QueryBindingBase::resultDelivered, this,
        [this] { m_form->setProcesses(m_processes->value()); });
}

void FilmEditView::edited(const RKFilmStock& changed)
{
    // Compared before the copy is replaced, as afterwards both ids would be equal. Without a
    // change of process the balance is left alone, so one chosen by hand survives edits to other
    // fields.
    const bool processChanged = changed.filmProcessID != m_filmStock.filmProcessID;
    m_filmStock = changed;
    if (processChanged) {
        m_filmStock.colorBalance = m_filmStock.filmProcessID == FilmProcess::blackWhite().id
            ? RKFilmStock::ColorBalance::blackWhite
            : RKFilmStock::ColorBalance::daylight;
    }
    updateSaveEnabled();
}

bool FilmEditView::canSave() const
{
    return !m_filmStock.manufacturer.isEmpty() && !m_filmStock.name.isEmpty();
}

QString FilmEditView::copyDescription() const
{
    return m_filmStock.description();
}

std::optional<qint64> FilmEditView::storeCopy(Database& database) const
{
    return saveModel(database, m_opened, m_filmStock);
}

void FilmEditView::deleteCopy(Database& database) const
{
    TableRecord::deleteOne<RKFilmStock>(database, m_filmStock.id);
}

void FilmEditView::copyInserted(qint64 id)
{
    // deleteCopy() deletes by this id; without the new one it would use the id the sheet was
    // opened with.
    m_filmStock.id = id;
}

QString FilmEditView::deletedLine() const
{
    return QStringLiteral("Deleted %1 to database");
}
