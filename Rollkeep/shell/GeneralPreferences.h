#pragma once

#include <QWidget>

class QButtonGroup;
class QComboBox;
class UserDefaults;
struct AppContext;

// The settings window's "General" tab: the film sort order, the aperture
// style, the file source of new rolls and the photo viewer's background.
// A choice is stored the moment it is made; a change made elsewhere shows
// here at once.
class GeneralPreferences : public QWidget {
    Q_OBJECT

public:
    explicit GeneralPreferences(AppContext& context, QWidget* parent = nullptr);

private:
    void showSortFilmBySpeed();
    void showApertureStyle();
    void showFileSource();
    void showViewerBackgroundColor();

    UserDefaults& m_defaults;
    QButtonGroup* m_sortFilm;
    QComboBox* m_apertureStyle;
    QComboBox* m_fileSource;
    QComboBox* m_viewerBackgroundColor;
};
