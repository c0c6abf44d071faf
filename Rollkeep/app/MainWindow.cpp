#include "MainWindow.h"

#include "AppContext.h"
#include "ContentView.h"
#include "ScrollingContent.h"
#include "UserDefaults.h"
#include "WindowGeometry.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QSplitter>

using namespace Qt::StringLiterals;

MainWindow::MainWindow(AppContext& context, QWidget* parent)
    : QMainWindow(parent), m_context(context)
{
    setObjectName(u"Rollkeep"_s);
    setWindowTitle(u"Rollkeep"_s);
    m_contentView = new ContentView(context);
    // A window narrower or shorter than the sidebar, the photos and the
    // inspector need at their narrowest scrolls them, instead of squeezing
    // one of them to nothing.
    setCentralWidget(new ScrollingContent(m_contentView, this));
    // A place kept in Qt's own form, which holds no decorations, is still
    // taken; the screen fit then moves it in with the decorations it expects.
    const QByteArray saved = context.defaults.mainWindowGeometry();
    if (!WindowGeometry::restore(this, saved) && !restoreGeometry(saved))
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
    m_context.defaults.setMainWindowGeometry(WindowGeometry::save(this));
    m_context.defaults.setMainWindowSplitter(contentView()->splitter()->saveState());
}

ContentView* MainWindow::contentView() const
{
    return m_contentView;
}
