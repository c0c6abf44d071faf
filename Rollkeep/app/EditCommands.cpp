#include "EditCommands.h"

// The inspector's header keeps guarded pointers to these.
#include "FilmDatePicker.h"
#include "TimeIntervalPicker.h"

#include "FilmRollInspector.h"
#include "MetaInspector.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>

using namespace Qt::StringLiterals;

EditCommands::EditCommands(MetaInspector* inspector, QObject* parent)
    : QObject(parent)
    , m_inspector(inspector)
    , m_copyScanFilename(new QAction(u"Copy Scan Filename"_s, this))
{
    m_standard = {standardAction(u"Cu&t"_s, QKeySequence::Cut), standardAction(u"&Copy"_s, QKeySequence::Copy),
                  standardAction(u"&Paste"_s, QKeySequence::Paste),
                  standardAction(u"Select &All"_s, QKeySequence::SelectAll)};
    m_copyScanFilename->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    m_copyScanFilename->setEnabled(false);
    connect(m_copyScanFilename, &QAction::triggered, this, &EditCommands::copyScanFilename);
    if (inspector) {
        connect(inspector, &MetaInspector::inspectorChanged, this, &EditCommands::followInspector);
        followInspector();
    }
}

void EditCommands::addTo(QMenu* menu)
{
    menu->addActions(m_standard);
    menu->addSeparator();
    menu->addAction(m_copyScanFilename);
}

QAction* EditCommands::standardAction(const QString& title, QKeySequence::StandardKey key)
{
    auto* action = new QAction(title, this);
    action->setShortcuts(key);
    // The focused control does the work: it receives the key as if typed, so
    // text fields and tables keep their own behaviour for it.
    connect(action, &QAction::triggered, this, [action, key] {
        QWidget* focus = QApplication::focusWidget();
        const QList<QKeySequence> sequences = QKeySequence::keyBindings(key);
        if (!focus || sequences.isEmpty())
            return;
        const QKeyCombination combination = sequences.first()[0];
        // A key sent to a control is offered to the shortcuts first, and this
        // entry's own would take it again, without end: it is off meanwhile.
        action->setEnabled(false);
        QKeyEvent press(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QCoreApplication::sendEvent(focus, &press);
        QKeyEvent release(QEvent::KeyRelease, combination.key(), combination.keyboardModifiers());
        QCoreApplication::sendEvent(focus, &release);
        action->setEnabled(true);
    });
    return action;
}

void EditCommands::followInspector()
{
    // Only the roll inspector publishes a scan file name.
    auto* roll = m_inspector ? qobject_cast<FilmRollInspector*>(m_inspector->inspector()) : nullptr;
    if (!roll) {
        setScanFilename({});
        return;
    }
    connect(roll, &FilmRollInspector::scanFilenameChanged, this, [this, roll](const QString& scanFilename) {
        // A page being replaced may still report; only the shown one counts.
        if (m_inspector && m_inspector->inspector() == roll)
            setScanFilename(scanFilename);
    });
    setScanFilename(roll->scanFilename());
}

void EditCommands::setScanFilename(const QString& scanFilename)
{
    m_scanFilename = scanFilename;
    m_copyScanFilename->setEnabled(!scanFilename.isEmpty());
}

void EditCommands::copyScanFilename()
{
    if (m_scanFilename.isEmpty())
        return;
    // New contents replace everything the clipboard held.
    auto* data = new QMimeData;
    data->setText(m_scanFilename);
    QGuiApplication::clipboard()->setMimeData(data);
}
