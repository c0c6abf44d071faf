#pragma once

#include "EditSheet.h"
#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "RKFilmStock.h"

class FilmStockForm;
struct AppContext;

// The film stock's edit sheet: its form over the catalogue's processes.
// Choosing another process sets the colour balance to black and white for
// the built-in black-and-white process and to daylight for any other.
class FilmEditView : public EditSheet
{
    Q_OBJECT

public:
    FilmEditView(AppContext& context, const RKFilmStock& filmStock, bool removeOnCancel, QWidget* parent = nullptr);

    const RKFilmStock& filmStock() const { return m_filmStock; }
    FilmStockForm* form() const { return m_form; }

protected:
    bool canSave() const override;
    QString copyDescription() const override;
    std::optional<qint64> storeCopy(Database& database) const override;
    void deleteCopy(Database& database) const override;
    void copyInserted(qint64 id) override;
    QString deletedLine() const override;

private:
    void edited(const RKFilmStock& edited);

    // As the sheet was opened; Save writes what differs from it.
    const RKFilmStock m_opened;
    RKFilmStock m_filmStock;
    QueryBinding<FilmProcess::Query>* m_processes;
    FilmStockForm* m_form;
};
