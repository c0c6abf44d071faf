#pragma once

#include "EditorTestCatalogue.h"

#include <QLocale>
#include <QObject>
#include <QTemporaryDir>

#include <memory>

// What the editors' widget tests start from: the settings in a fresh folder,
// and for each test a fresh catalogue shown in American English with
// apertures as f-stops. The C locale comes back after each test.
class EditorTestCase : public QObject
{
    Q_OBJECT

protected:
    std::unique_ptr<EditorTestCatalogue> m_records;

    AppContext& context() { return m_records->context; }

protected Q_SLOTS:
    void initTestCase() { useTestSettings(m_config); }

    void init()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_records = std::make_unique<EditorTestCatalogue>();
        m_records->defaults().setApertureStyle(ApertureFormat::Style::fStop);
    }

    void cleanup()
    {
        m_records.reset();
        QLocale::setDefault(QLocale::c());
    }

private:
    QTemporaryDir m_config;
};
