/*
 * Binds the rows of a form to a camera held elsewhere: each row reads through the binding's getter
 * and writes through edit(). The loaded film picker is filled from FilmList and maps its rows to
 * film ids by position, so showFilms() must rebuild it whenever the films change. showLoadedFilm()
 * turns the stored id into a row, and loadedFilmChosen() turns a row back into an id.
 */
#include "CameraForm.h"

#include "AppContext.h"
#include "FilmList.h"
#include "UserDefaults.h"
#include "ViewSupport.h"
#include "WheelGuard.h"

#include <QComboBox>
#include <QFormLayout>
#include <QSignalBlocker>

namespace {

// "None", a divider, then the films.
constexpr int firstFilmRow = 2;

} // namespace

CameraForm::CameraForm(AppContext& context, Binding<RKCamera> camera, QWidget* parent)
    : ModelForm(parent)
    , m_camera(std::move(camera))
    , m_films(new FilmList(context.database, context.defaults.sortFilmBySpeed(), false, this))
    , m_loadedFilm(new QComboBox)
{
    m_make = addTextRow(QStringLiteral("Make:"), [this] { return m_camera.get().make; },
        [this](const QString& text) { edit([&](RKCamera& c) { c.make = text; }); });
    m_model = addTextRow(QStringLiteral("Model:"), [this] { return m_camera.get().model; },
        [this](const QString& text) { edit([&](RKCamera& c) { c.model = text; }); });
    m_serialNumber = addOptionalTextRow(QStringLiteral("Serial Number:"),
        [this] { return m_camera.get().serialNumber; },
        [this](const std::optional<QString>& text) { edit([&](RKCamera& c) { c.serialNumber = text; }); });
    m_format = addOptionalTextRow(QStringLiteral("Format:"), [this] { return m_camera.get().format; },
        [this](const std::optional<QString>& text) { edit([&](RKCamera& c) { c.format = text; }); });

    m_loadedFilm->setAccessibleName(localized(QStringLiteral("Loaded Film:")));
    WheelGuard::guard(m_loadedFilm);
    addSpacing();
    form()->addRow(localized(QStringLiteral("Loaded Film:")), m_loadedFilm);
    addSpacing();
    showFilms();
    connect(m_films, &FilmList::filmsChanged, this, &CameraForm::showFilms);
    // QComboBox emits activated only for a user's choice, so setting the index in code never
    // writes to the camera.
    connect(m_loadedFilm, &QComboBox::activated, this, &CameraForm::loadedFilmChosen);
    onRefresh([this] { showLoadedFilm(); });

    m_filename = addFilenameRows(QStringLiteral("A custom filename component for matching this camera."),
        [this] { return m_camera.get().customName; },
        [this](const std::optional<QString>& text) { edit([&](RKCamera& c) { c.customName = text; }); },
        [this] { return m_camera.get().defaultFilename(); });
}

// Changes one field by reading the whole camera, altering the copy and setting it back. Starting
// from the current value keeps what the other rows have already written.
void CameraForm::edit(const std::function<void(RKCamera&)>& change)
{
    RKCamera camera = m_camera.get();
    change(camera);
    m_camera.set(camera);
}

void CameraForm::showFilms()
{
    // Clearing and refilling moves the current index, and the blocker keeps those passing changes
    // from being signalled.
    const QSignalBlocker blocker(m_loadedFilm);
    m_loadedFilm->clear();
    m_loadedFilm->addItem(tr("None"));
    // The separator takes up row 1, which is why firstFilmRow is 2.
    m_loadedFilm->insertSeparator(1);
    for (const QString& title : m_films->titles())
        m_loadedFilm->addItem(title);
    showLoadedFilm();
}

void CameraForm::showLoadedFilm()
{
    const QSignalBlocker blocker(m_loadedFilm);
    const std::optional<qint64> loaded = m_camera.get().loadedFilmID;
    if (!loaded) {
        m_loadedFilm->setCurrentIndex(0);
        return;
    }
    const std::optional<qsizetype> index = m_films->indexOf(loaded);
    // The film at index 3 is shown at row 5. A loaded film that is not in the list gives -1, a
    // blank picker, which keeps it distinct from "None" at row 0.
    m_loadedFilm->setCurrentIndex(index ? firstFilmRow + int(*index) : -1);
}

void CameraForm::loadedFilmChosen(int row)
{
    // Stays empty for row 0, which clears the loaded film. Row 5 picks the film at index 3.
    std::optional<qint64> film;
    if (row >= firstFilmRow)
        film = m_films->films().at(row - firstFilmRow).id;
    edit([&](RKCamera& c) { c.loadedFilmID = film; });
    refresh();
}
