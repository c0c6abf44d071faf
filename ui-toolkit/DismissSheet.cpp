#include "DismissSheet.h"

#include <QDialog>
#include <QWidget>

void dismissSheet(QWidget* inside)
{
    if (!inside)
        return;
    QWidget* sheet = inside->window();
    if (auto* dialog = qobject_cast<QDialog*>(sheet)) {
        // Dismissing is not a choice of "OK": whoever presented the sheet
        // sees it finish unaccepted.
        dialog->reject();
        return;
    }
    sheet->close();
}
