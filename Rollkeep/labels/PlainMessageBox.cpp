#include "PlainMessageBox.h"

#include <QLabel>
#include <QMessageBox>

using namespace Qt::StringLiterals;

void setPlainMessage(QMessageBox& box, const QString& text, const QString& informativeText)
{
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informativeText);
    // QMessageBox makes this label with the first informative text and keeps it.
    if (auto* label = box.findChild<QLabel*>(u"qt_msgbox_informativelabel"_s))
        label->setTextFormat(Qt::PlainText);
}
