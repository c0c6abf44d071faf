#pragma once

#include <QKeySequence>
#include <QObject>
#include <QPointer>
#include <QString>

class MetaInspector;
class QAction;
class QMenu;

// The Edit menu: Cut, Copy, Paste and Select All for the focused control,
// then "Copy Scan Filename", which copies the scan file name the roll
// inspector shows. That entry is enabled only while the inspector shows one.
class EditCommands : public QObject {
    Q_OBJECT

public:
    explicit EditCommands(MetaInspector* inspector, QObject* parent = nullptr);

    QAction* copyScanFilenameAction() const { return m_copyScanFilename; }
    void addTo(QMenu* menu);

    // The roll inspector's scan file name; empty when it shows none.
    QString scanFilename() const { return m_scanFilename; }

private:
    QAction* standardAction(const QString& title, QKeySequence::StandardKey key);
    void followInspector();
    void setScanFilename(const QString& scanFilename);
    void copyScanFilename();

    QPointer<MetaInspector> m_inspector;
    QList<QAction*> m_standard;
    QAction* m_copyScanFilename;
    QString m_scanFilename;
};
