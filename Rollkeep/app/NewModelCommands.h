#pragma once

#include <QObject>

class FilmRollCommands;
class QAction;
class QMenu;
struct AppContext;

// File › New: a roll (as "Add Roll"), or a new camera, lens or film stock
// whose edit sheet the main window then shows.
class NewModelCommands : public QObject {
    Q_OBJECT

public:
    NewModelCommands(AppContext& context, FilmRollCommands& filmRolls, QObject* parent = nullptr);

    QAction* filmRollAction() const { return m_filmRoll; }
    QAction* cameraAction() const { return m_camera; }
    QAction* lensAction() const { return m_lens; }
    QAction* filmStockAction() const { return m_filmStock; }

    void addTo(QMenu* menu);

private:
    QAction* m_filmRoll;
    QAction* m_camera;
    QAction* m_lens;
    QAction* m_filmStock;
};
