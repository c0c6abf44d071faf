#include "MainWindow.h"

#include "AppContext.h"

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext&, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(u"Rollkeep"_s);
    setWindowTitle(u"Rollkeep"_s);
    setCentralWidget(new QWidget(this));
    resize(1100, 720);
}
