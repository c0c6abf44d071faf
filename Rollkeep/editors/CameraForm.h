#pragma once

#include "Binding.h"
#include "ModelForm.h"
#include "RKCamera.h"

class FilmList;
class QComboBox;
class QLineEdit;
struct AppContext;

// The rows of a camera: "Make:", "Model:", "Serial Number:", "Format:",
// "Loaded Film:" (none, or one of the catalogue's film stocks by name, in
// the order of the sortFilmBySpeed setting) and the file-name rows.
class CameraForm : public ModelForm
{
    Q_OBJECT

public:
    CameraForm(AppContext& context, Binding<RKCamera> camera, QWidget* parent = nullptr);

    QLineEdit* makeField() const { return m_make; }
    QLineEdit* modelField() const { return m_model; }
    QLineEdit* serialNumberField() const { return m_serialNumber; }
    QLineEdit* formatField() const { return m_format; }
    QComboBox* loadedFilmPicker() const { return m_loadedFilm; }
    QLineEdit* filenameField() const { return m_filename; }
    FilmList* filmList() const { return m_films; }

private:
    void edit(const std::function<void(RKCamera&)>& change);
    void showFilms();
    void showLoadedFilm();
    void loadedFilmChosen(int row);

    Binding<RKCamera> m_camera;
    FilmList* m_films;
    QLineEdit* m_make;
    QLineEdit* m_model;
    QLineEdit* m_serialNumber;
    QLineEdit* m_format;
    QComboBox* m_loadedFilm;
    QLineEdit* m_filename;
};
