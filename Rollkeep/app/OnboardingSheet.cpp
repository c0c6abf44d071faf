/*
 * Sets up a window-modal sheet on the main window, with a layout without margins and a starting
 * size of 640 by 480.
 */
#include "OnboardingSheet.h"

#include "AppContext.h"

#include <QVBoxLayout>

using namespace Qt::StringLiterals;

OnboardingSheet::OnboardingSheet(AppContext&, QWidget* mainWindow)
    : QDialog(mainWindow, Qt::Sheet)
{
    setObjectName(u"Onboarding"_s);
    setWindowTitle(u"Welcome to Rollkeep"_s);
    setWindowModality(Qt::WindowModal);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    resize(640, 480);
}
