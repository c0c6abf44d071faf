/*
 * Exercises three toolkit pieces with Qt Test: an observer that reports modifier key changes in
 * one window, a path control bound to an optional string, and a shape that picks one of two
 * factories. The keyboard tests share a helper that builds a window and records what the observer
 * reports; the window must be active before keys are sent. The path tests bind a control to a
 * local variable, make choices directly or through the file panel, then compare the variable, the
 * shown path and the panel's folder. The shape test compares painter paths and needs no window.
 */
#include "EitherShape.h"
#include "KeyboardEvent.h"
#include "PathControl.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

using Modifiers = QList<Qt::KeyboardModifiers>;

// Leaves an empty file behind, closed when the QFile goes out of scope. Failure aborts through
// qFatal because QVERIFY returns without a value and cannot be used in a function returning a
// QString.
QString makeFile(const QTemporaryDir& dir, const QString& name)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write test file");
    return path;
}

// sendEvent delivers before it returns, so the event can live on the stack and its effect can be
// checked on the next line.
void send(QWidget* receiver, QEvent::Type type, int key, Qt::KeyboardModifiers held, bool autoRepeat = false)
{
    QKeyEvent event(type, key, held, QString(), autoRepeat);
    QApplication::sendEvent(receiver, &event);
}

} // namespace

class ControlTests : public QObject {
    Q_OBJECT

private:
    // A window with a focused field, its modifier changes recorded.
    struct ObservedWindow {
        QWidget window;
        QLineEdit* field = new QLineEdit(&window);
        Modifiers seen;
    };

    // The window lives on the heap so that the raw pointer captured by the callback stays valid
    // when the unique_ptr is handed to the caller.
    std::unique_ptr<ObservedWindow> observedWindow()
    {
        auto observed = std::make_unique<ObservedWindow>();
        auto* raw = observed.get();
        keyboardEvent(&observed->window, [raw](Qt::KeyboardModifiers modifiers) { raw->seen.append(modifiers); });
        observed->window.show();
        QApplication::setActiveWindow(&observed->window);
        observed->field->setFocus();
        return observed;
    }

private Q_SLOTS:
    void shiftPressAndReleaseAreReportedOnce()
    {
        auto observed = observedWindow();
        QVERIFY(QTest::qWaitForWindowActive(&observed->window));
        QTest::keyPress(observed->field, Qt::Key_Shift);
        QTest::keyRelease(observed->field, Qt::Key_Shift);
        QCOMPARE(observed->seen, Modifiers({Qt::ShiftModifier, Qt::NoModifier}));
    }

    void allHeldModifiersAreReported()
    {
        auto observed = observedWindow();
        QVERIFY(QTest::qWaitForWindowActive(&observed->window));
        // Sent as the platform delivers them, each with the modifiers held
        // before it (QTest's helpers would add presses of their own).
        send(observed->field, QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
        send(observed->field, QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier);
        // A is not a modifier, so neither its press nor its release may add an entry.
        send(observed->field, QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        send(observed->field, QEvent::KeyRelease, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        // An auto-repeated press of a key already held: the state stays Control and Shift, so
        // nothing new is recorded.
        send(observed->field, QEvent::KeyPress, Qt::Key_Shift, Qt::ControlModifier | Qt::ShiftModifier, true);
        // A release still carries the key being let go among its modifiers. The observer has to
        // take Control out of Control and Shift to report Shift alone.
        send(observed->field, QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier | Qt::ShiftModifier);
        send(observed->field, QEvent::KeyRelease, Qt::Key_Shift, Qt::ShiftModifier);
        // Seven events give four entries: Control, Control with Shift, Shift, none.
        QCOMPARE(observed->seen, Modifiers({Qt::ControlModifier, Qt::ControlModifier | Qt::ShiftModifier,
                                            Qt::ShiftModifier, Qt::NoModifier}));
    }

    void otherWindowsKeysAreNotReported()
    {
        auto observed = observedWindow();
        QWidget other;
        auto* otherField = new QLineEdit(&other);
        other.show();
        QTest::keyPress(otherField, Qt::Key_Alt);
        QTest::keyRelease(otherField, Qt::Key_Alt);
        QVERIFY(observed->seen.isEmpty());
    }

    void pathControlStartsInDefaultFolderAndWritesChoice()
    {
        QTemporaryDir dir;
        const QString chosen = makeFile(dir, QStringLiteral("scan.jpg"));
        std::optional<QString> bound;
        PathControl control(Binding<std::optional<QString>>::to(&bound), dir.path());
        QCOMPARE(control.panelStart(), std::optional<QString>(dir.path()));
        QVERIFY(!control.shownPath());

        QFileDialog* dialog = control.openPanel();
        // Canonical paths are compared because a temporary folder may be reached through a
        // symbolic link.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
        QVERIFY(dialog->mimeTypeFilters().isEmpty()); // any type may be chosen
        QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
        dialog->selectFile(chosen);
        // QFileDialog declares accept() protected, while QDialog has it public; the cast reaches
        // the same virtual function.
        static_cast<QDialog*>(dialog)->accept(); // as the dialog's Open button does
        QCOMPARE(bound, std::optional<QString>(chosen));
        QCOMPARE(control.shownPath(), bound);
        // The bound value keeps Qt's forward slashes; only the field's text uses the platform's
        // separators.
        QCOMPARE(control.field()->text(), QDir::toNativeSeparators(chosen));

        control.choose(std::nullopt); // an action while the control holds nothing
        QVERIFY(!bound);
        QVERIFY(control.field()->text().isEmpty());
    }

    void pathControlKeepsStartingWhereBoundValuePointedAtFirst()
    {
        QTemporaryDir first, second;
        const QString original = makeFile(first, QStringLiteral("one.jpg"));
        const QString other = makeFile(second, QStringLiteral("two.jpg"));
        std::optional<QString> bound = original;
        int configured = 0;
        PathControl control(Binding<std::optional<QString>>::to(&bound), second.path(), std::nullopt,
                            [&](PathControl&) { ++configured; });
        // The configuring callback has already run, once, by the time the constructor returns.
        QCOMPARE(configured, 1);
        QCOMPARE(control.shownPath(), std::optional<QString>(original));
        control.choose(other);
        QCOMPARE(bound, std::optional<QString>(other));

        QFileDialog* dialog = control.openPanel();
        // The default folder and the latest choice both point to the second folder, yet the panel
        // opens in the first, where the bound value pointed at construction.
        QCOMPARE(QDir(dialog->directory()).canonicalPath(), QDir(first.path()).canonicalPath());
        dialog->reject();

        bound = QStringLiteral("/elsewhere"); // changed from outside: not shown
        QCOMPARE(control.shownPath(), std::optional<QString>(other));
    }

    void pathControlForFoldersChoosesFolders()
    {
        std::optional<QString> bound;
        // With no default folder given, the folder type in the list is what turns the panel from
        // picking an existing file to picking a directory.
        PathControl control(Binding<std::optional<QString>>::to(&bound), std::nullopt,
                            QStringList{QStringLiteral("inode/directory")});
        QFileDialog* dialog = control.openPanel();
        QCOMPARE(dialog->fileMode(), QFileDialog::Directory);
        dialog->reject();
    }

    void eitherShapeDrawsChosenShapeInInsetRect()
    {
        const QRectF rect(0, 0, 100, 60);
        EitherShape square(true, [] { return RectangleShape(); }, [] { return EllipseShape(); });
        // Insets add up: 2 + 2 = 4 on each side, so 100 x 60 becomes 92 x 52 with its corner at
        // (4, 4).
        const auto twice = square.inset(2).inset(2);
        QCOMPARE(twice.insetAmount(), 4.0);
        QCOMPARE(twice.path(rect).boundingRect(), QRectF(4, 4, 92, 52));
        QCOMPARE(square.path(rect).boundingRect(), rect); // the original is unchanged
        QCOMPARE(twice.path(rect), RectangleShape()(QRectF(4, 4, 92, 52)));

        // False selects the second factory, so the path must equal the bare ellipse's.
        EitherShape round(false, [] { return RectangleShape(); }, [] { return EllipseShape(); });
        QCOMPARE(round.path(rect), EllipseShape()(rect));
    }
};

QTEST_MAIN(ControlTests)
#include "ControlTests.moc"
