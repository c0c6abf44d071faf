#include "MainWindow.h"

#include "AppContext.h"
#include "ContentView.h"

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(u"Rollkeep"_s);
    setWindowTitle(u"Rollkeep"_s);
    setCentralWidget(new ContentView(context, this));
    resize(1200, 760);
}

ContentView* MainWindow::contentView() const
{
    return static_cast<ContentView*>(centralWidget());
}
