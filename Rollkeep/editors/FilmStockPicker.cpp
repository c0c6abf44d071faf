/*
 * Connects a list of films with a binding to an optional film: the list supplies the rows, the
 * binding says which one is selected and receives the choice. The constructors for a roll, a photo
 * or several photos differ only in the binding they build. Rows and films are matched by index, so
 * titles() and films() of the list must run in the same order.
 */
#include "FilmStockPicker.h"

#include "AppContext.h"
#include "FilmList.h"
#include "FilmRollMetadataBindings.h"
#include "PhotoMetadataBindings.h"
#include "PhotoSelectionBindings.h"
#include "StoredBinding.h"
#include "UserDefaults.h"

FilmStockPicker::FilmStockPicker(
    AppContext& context, Binding<std::optional<RKFilmStock>> selection, QWidget* parent)
    : ModelPicker(tr("Film Stock"), parent)
    , m_selection(std::move(selection))
    , m_films(new FilmList(context.database, context.defaults.sortFilmBySpeed(), true, this))
{
    connect(m_films, &FilmList::filmsChanged, this, &FilmStockPicker::showFilms);
    // The signal reports later changes only, so the first rows are set here.
    showFilms();
}

FilmStockPicker::FilmStockPicker(AppContext& context, const FilmRollMetadata& roll, QWidget* parent)
    : FilmStockPicker(context, storedBinding(FilmRollMetadataBindings::filmStock(roll, context.database)), parent)
{ }

FilmStockPicker::FilmStockPicker(AppContext& context, const PhotoMetadata& photo, QWidget* parent)
    : FilmStockPicker(context, storedBinding(PhotoMetadataBindings::filmStock(photo, context.database)), parent)
{ }

FilmStockPicker::FilmStockPicker(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : FilmStockPicker(context, PhotoSelectionBindings::filmStock(photos, context.database), parent)
{ }

void FilmStockPicker::setRecords(AppContext& context, const FilmRollMetadata& roll)
{
    // The binding has to be replaced first, because selectedModel() reads through it.
    m_selection = storedBinding(FilmRollMetadataBindings::filmStock(roll, context.database));
    selectModel(selectedModel());
}

void FilmStockPicker::setRecords(AppContext& context, const PhotoSelection& photos)
{
    m_selection = PhotoSelectionBindings::filmStock(photos, context.database);
    selectModel(selectedModel());
}

void FilmStockPicker::showFilms()
{
    setModelRows(m_films->titles(), selectedModel());
}

void FilmStockPicker::modelChosen(std::optional<qsizetype> index)
{
    // No index means that no film is chosen, and this is written as an empty value.
    m_selection.set(index ? std::optional<RKFilmStock>(m_films->films().at(*index)) : std::nullopt);
}

std::optional<qsizetype> FilmStockPicker::selectedModel() const
{
    const std::optional<RKFilmStock> selected = m_selection.get();
    if (!selected)
        return std::nullopt;
    // A selected film that is absent from the list is reported as notListed, distinct from having
    // no film.
    return m_films->indexOf(*selected).value_or(notListed);
}
