#pragma once

#include "AppTestFolders.h"

#include "DatabaseQueue.h"
#include "MainWindow.h"
#include "RollManager.h"
#include "RollkeepApp.h"

#include <QObject>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// What the application's window tests start from: for each test a data
// folder of its own and the application fresh on it; the application ends
// before its folder goes.
class AppTestCase : public QObject {
    Q_OBJECT

protected:
    std::unique_ptr<QTemporaryDir> m_data;
    std::unique_ptr<RollkeepApp> m_app;

    DatabaseQueue& queue() const { return m_app->rollManager().dbQueue(); }

    // Shows the main window; whether it became the active window in time.
    bool showActiveMainWindow()
    {
        m_app->showMainWindow();
        return QTest::qWaitForWindowActive(m_app->mainWindow());
    }

protected Q_SLOTS:
    void init()
    {
        m_data = std::make_unique<QTemporaryDir>();
        m_app = startFreshApplication(*m_data);
    }

    void cleanup()
    {
        m_app.reset();
        m_data.reset();
    }
};
