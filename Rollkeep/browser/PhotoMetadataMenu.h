#pragma once

#include "PhotoMetadata.h"

#include <QList>
#include <QObject>

#include <optional>

struct AppContext;
class QAction;
class QActionGroup;
class QMenu;

// The photo menu inside the photo table's context menu: for the photos it
// is made for, a "Film Stock" submenu and a "Camera & Lens" submenu whose
// choices set these models on all of the photos at once (the editors'
// selection bindings write them). Each shows "From Filename" (no model of
// the photo's own) and the catalogue's models in the pickers' orders, with
// the first photo's model checked; the lenses offered are those of the first
// photo's camera, and without any the lens choices are disabled.
//
// The photos and models are read once, in one short blocking read, when the
// menu is made: a context menu lives only while the user chooses.
class PhotoMetadataMenu : public QObject
{
    Q_OBJECT

public:
    // Adds the two submenus to `menu`, which becomes the parent.
    PhotoMetadataMenu(AppContext& context, const QList<qint64>& photoIDs, QMenu* menu);

    QMenu* filmStockMenu() const { return m_filmStockMenu; }
    QMenu* cameraLensMenu() const { return m_cameraLensMenu; }
    const QList<PhotoMetadata>& photos() const { return m_photos; }

private:
    struct Choices;
    Choices read(const QList<qint64>& photoIDs) const;
    void fill(const Choices& choices);
    QAction* addChoice(QMenu* menu, QActionGroup* group, const QString& text, bool checked);

    AppContext& m_context;
    QList<PhotoMetadata> m_photos;
    QMenu* m_filmStockMenu;
    QMenu* m_cameraLensMenu;
};
