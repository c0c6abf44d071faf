/*
 * Editing takes two steps: editObject reduces a chosen row to the thing to edit, or to nothing,
 * and presentSheet opens the dialog that matches its kind.
 */
#include "LibraryEditing.h"

#include "CameraEditView.h"
#include "FilmEditView.h"
#include "LensEditView.h"

std::optional<SidebarSelection> LibraryEditing::editObject(const SidebarSelection& item)
{
    switch (item.kind()) {
    case SidebarSelection::Kind::camera:
    case SidebarSelection::Kind::film:
        return item;
    case SidebarSelection::Kind::lens:
        return SidebarSelection::lens(*item.lensRecord());
    case SidebarSelection::Kind::filmRoll:
        return std::nullopt;
    }
    return std::nullopt;
}

QDialog* LibraryEditing::presentSheet(AppContext& context, const SidebarSelection& object, QWidget* parent)
{
    QDialog* sheet = nullptr;
    switch (object.kind()) {
    case SidebarSelection::Kind::camera:
        sheet = new CameraEditView(context, *object.cameraRecord(), false, parent);
        break;
    case SidebarSelection::Kind::lens:
        sheet = new LensEditView(context, *object.lensRecord(), false, parent);
        break;
    case SidebarSelection::Kind::film:
        sheet = new FilmEditView(context, *object.filmRecord(), false, parent);
        break;
    case SidebarSelection::Kind::filmRoll:
        // Leaves before the code below uses the sheet pointer, which is still null here.
        return nullptr;
    }
    // The returned pointer dangles once the sheet has closed, so a caller that keeps it must
    // notice the deletion.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, while the sheet is still showing.
    sheet->open();
    return sheet;
}
