#pragma once

#include <QString>

class QMessageBox;

// Gives the message box its text and informative text as plain text: they
// hold names of files, folders, rolls and models, which are shown as they
// are (a scan named "<b>x</b>.jpg" shows those characters). QMessageBox
// guesses rich text from the content otherwise, and its informative text
// follows no setting of the box.
void setPlainMessage(QMessageBox& box, const QString& text, const QString& informativeText = {});
