#pragma once

#include "BrowserTestCatalogue.h"

#include <QObject>
#include <QSettings>
#include <QTemporaryDir>

#include <memory>

// What the browser's widget tests start from: the settings in a fresh
// folder, cleared before each test, and a fresh catalogue for each test.
class BrowserTestCase : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<BrowserTestCatalogue> m_catalogue;

protected Q_SLOTS:
    void initTestCase() { isolateBrowserSettings(m_settings); }

    void init()
    {
        QSettings().clear();
        m_catalogue = std::make_unique<BrowserTestCatalogue>();
    }

    void cleanup() { m_catalogue.reset(); }

private:
    QTemporaryDir m_settings;
};
