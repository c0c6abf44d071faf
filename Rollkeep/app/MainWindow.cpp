#include "MainWindow.h"

#include "AppContext.h"
#include "ContentView.h"
#include "UserDefaults.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSplitter>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setObjectName(u"Rollkeep"_s);
    setWindowTitle(u"Rollkeep"_s);
    setCentralWidget(new ContentView(context, this));
    if (!restoreGeometry(context.defaults.mainWindowGeometry()))
        resize(1200, 760);
    contentView()->splitter()->restoreState(context.defaults.mainWindowSplitter());
    connect(qApp, &QCoreApplication::aboutToQuit, this, &MainWindow::saveLayout);
}

void MainWindow::closeEvent(QCloseEvent* event)
{
    saveLayout();
    QMainWindow::closeEvent(event);
}

void MainWindow::saveLayout()
{
    m_context.defaults.setMainWindowGeometry(saveGeometry());
    m_context.defaults.setMainWindowSplitter(contentView()->splitter()->saveState());
}

ContentView* MainWindow::contentView() const
{
    return static_cast<ContentView*>(centralWidget());
}
