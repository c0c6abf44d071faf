/*
 * Tests the user's settings at three levels: the values read through UserDefaults, the keys and
 * text that reach the settings file, and the preferences page that shows them. The tests share one
 * settings file in a temporary folder, which main() arranges before the application object exists
 * and which is emptied before each test. Several tests create two UserDefaults instances, or an
 * instance and a page, change one and check that the other follows. The page tests also need a
 * catalogue, because the page is built from its application context.
 */
#include "GeneralPreferences.h"
#include "ShellTestCatalogue.h"
#include "UserDefaults.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QFile>
#include <QRadioButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

// QTest runs the private slots as tests, except two it knows by name: init(), and the slot ending
// in _data, which feeds the test of the same name. The helpers at the end are plain static
// functions, so they are not run as tests.
class UserDefaultsTests : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        // QTest calls init() before every test function and every data row, so a bad value stored
        // by one row cannot reach the next. The sync() writes the clearing out to the file.
        QSettings().clear();
        QSettings().sync();
    }

    void registeredDefaultsAreReadButNeverStored()
    {
        UserDefaults::registerDefaults();
        UserDefaults defaults;
        QCOMPARE(defaults.fileSource(), FileSource::filmScanner);
        QCOMPARE(defaults.sortFilmBySpeed(), true);
        QCOMPARE(defaults.viewerBackgroundColor(), ViewerBackgroundColor::veryDark);
        QCOMPARE(defaults.onboardingComplete(), false);
        // This default comes from the getter's side: the key has no registered default, as the
        // last check of this group shows.
        QCOMPARE(defaults.apertureStyle(), ApertureFormat::Style::fStop);
        QCOMPARE(defaults.tabSelection(), 0);
        QCOMPARE(defaults.inspectorTabSelection(), 0);
        QCOMPARE(defaults.showInspector(), true);
        QCOMPARE(defaults.showViewControls(), true);
        // Registered defaults have the raw stored form, not the enum: film scanner is the number
        // 1, the background a word.
        QCOMPARE(UserDefaults::registeredDefault(u"fileSource"_s), QVariant(1));
        QCOMPARE(UserDefaults::registeredDefault(u"viewerBackgroundColor"_s), QVariant(u"veryDark"_s));
        // Only the launch defaults are registered.
        QVERIFY(!UserDefaults::registeredDefault(u"apertureStyle"_s).isValid());

        QSettings settings;
        settings.sync();
        QVERIFY(settings.allKeys().isEmpty());
        // The file may be missing or present without keys; either way nothing was stored.
        QVERIFY(!QFile::exists(settings.fileName()) || QSettings(settings.fileName(), QSettings::IniFormat).allKeys().isEmpty());
    }

    void storedValuesPersistUnderTheirKeys()
    {
        {
            // The writing instance is gone before anything is read back, so the values must come
            // from the settings and not from its memory. All four differ from the defaults, so a
            // lost write would show.
            UserDefaults defaults;
            defaults.setFileSource(FileSource::digitalCamera);
            defaults.setViewerBackgroundColor(ViewerBackgroundColor::clear);
            defaults.setApertureStyle(ApertureFormat::Style::ratio);
            defaults.setShowViewControls(false);
        }
        QSettings settings;
        settings.sync();
        QSettings onDisk(settings.fileName(), QSettings::IniFormat);
        // Values in an INI file are text, hence the comparison as strings: the digital camera
        // source is stored as "3", the flag below as "false".
        QCOMPARE(onDisk.value(u"fileSource"_s).toString(), u"3"_s);
        QCOMPARE(onDisk.value(u"viewerBackgroundColor"_s).toString(), u"clear"_s);
        QCOMPARE(onDisk.value(u"apertureStyle"_s).toString(), u"ratio"_s);
        // This key starts with a capital S, unlike the others checked here.
        QCOMPARE(onDisk.value(u"ShowViewControls"_s).toString(), u"false"_s);
        UserDefaults later;
        QCOMPARE(later.fileSource(), FileSource::digitalCamera);
        QCOMPARE(later.viewerBackgroundColor(), ViewerBackgroundColor::clear);
        QCOMPARE(later.apertureStyle(), ApertureFormat::Style::ratio);
        QCOMPARE(later.showViewControls(), false);
    }

    void invalidStoredValueReadsAsDefault_data()
    {
        // The column names must match those QFETCH asks for in the test.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QVariant>("stored");
        // 0 and 4 lie just outside the sources 1 to 3.
        QTest::newRow("file source 0") << u"fileSource"_s << QVariant(0);
        QTest::newRow("file source 4") << u"fileSource"_s << QVariant(4);
        QTest::newRow("file source text") << u"fileSource"_s << QVariant(u"scanner"_s);
        QTest::newRow("background of another version") << u"viewerBackgroundColor"_s << QVariant(u"purple"_s);
        QTest::newRow("background in another case") << u"viewerBackgroundColor"_s << QVariant(u"VeryDark"_s);
        QTest::newRow("aperture style title") << u"apertureStyle"_s << QVariant(u"F-stop"_s);
        QTest::newRow("sort flag not boolean") << u"sortFilmBySpeed"_s << QVariant(u"sometimes"_s);
        // Tabs count from 0, so with four tabs 3 is the last and 4 the first invalid one; with
        // three inspector tabs that is 3.
        QTest::newRow("tab beyond the four") << u"tabSelection"_s << QVariant(4);
        QTest::newRow("inspector tab beyond the three") << u"inspectorTabSelection"_s << QVariant(3);
        QTest::newRow("negative tab") << u"tabSelection"_s << QVariant(-1);
    }

    void invalidStoredValueReadsAsDefault()
    {
        QFETCH(QString, key);
        QFETCH(QVariant, stored);
        UserDefaults::registerDefaults();
        // Written through QSettings directly, since the typed setters could not express most of
        // these values. The instance is created afterwards, and all six settings are checked on
        // each row, so one bad key must not disturb the rest.
        QSettings().setValue(key, stored);
        UserDefaults defaults;
        QCOMPARE(defaults.fileSource(), FileSource::filmScanner);
        QCOMPARE(defaults.viewerBackgroundColor(), ViewerBackgroundColor::veryDark);
        QCOMPARE(defaults.apertureStyle(), ApertureFormat::Style::fStop);
        QCOMPARE(defaults.sortFilmBySpeed(), true);
        QCOMPARE(defaults.tabSelection(), 0);
        QCOMPARE(defaults.inspectorTabSelection(), 0);
    }

    void everyInstanceFollowsAChange()
    {
        UserDefaults writer;
        UserDefaults reader;
        QSignalSpy backgrounds(&reader, &UserDefaults::viewerBackgroundColorChanged);
        QSignalSpy ownBackgrounds(&writer, &UserDefaults::viewerBackgroundColorChanged);
        QSignalSpy tabs(&reader, &UserDefaults::tabSelectionChanged);

        writer.setViewerBackgroundColor(ViewerBackgroundColor::light);
        // Counted without running the event loop: within one thread the change arrives before the
        // setter returns, once per instance, the writer included.
        QCOMPARE(backgrounds.count(), 1);
        QCOMPARE(backgrounds.at(0).at(0).value<ViewerBackgroundColor>(), ViewerBackgroundColor::light);
        QCOMPARE(ownBackgrounds.count(), 1);
        QCOMPARE(reader.viewerBackgroundColor(), ViewerBackgroundColor::light);
        QCOMPARE(tabs.count(), 0);

        // Setting what is already read changes nothing and says nothing.
        reader.setViewerBackgroundColor(ViewerBackgroundColor::light);
        QCOMPARE(backgrounds.count(), 1);

        writer.setTabSelection(2);
        QCOMPARE(tabs.count(), 1);
        QCOMPARE(tabs.at(0).at(0).toInt(), 2);
    }

    void setterOnAnotherThreadReachesTheGuiThread()
    {
        UserDefaults reader;
        QSignalSpy inspectors(&reader, &UserDefaults::showInspectorChanged);
        QThread* worker = QThread::create([] {
            UserDefaults writer;
            writer.setShowInspector(false);
        });
        worker->start();
        // wait() runs the event loop and counts only a signal that arrives meanwhile, so the
        // worker's change has to be delivered through this thread's loop.
        QVERIFY(inspectors.wait(5000));
        // The thread must have finished before it is deleted; destroying a running QThread aborts
        // the program.
        QVERIFY(worker->wait(5000));
        delete worker;
        QCOMPARE(inspectors.at(0).at(0).toBool(), false);
    }

    void generalTabShowsTheDefaultsOfAFreshInstallation()
    {
        UserDefaults::registerDefaults();
        ShellTestCatalogue catalogue;
        // Declared after the catalogue, so the page is destroyed before the context it was given.
        GeneralPreferences page(catalogue.context());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(checkedRadio(page), u"Speed"_s);
        QCOMPARE(combo(page, "apertureStyle")->currentText(), u"F-stop"_s);
        QCOMPARE(combo(page, "fileSource")->currentText(), u"Film Scanner"_s);
        QCOMPARE(combo(page, "viewerBackgroundColor")->currentText(), u"Very Dark"_s);
        QStringList backgrounds;
        for (int i = 0; i < combo(page, "viewerBackgroundColor")->count(); ++i)
            backgrounds << combo(page, "viewerBackgroundColor")->itemText(i);
        QCOMPARE(backgrounds, (QStringList{u"None"_s, u"Black"_s, u"Very Dark"_s, u"Dark"_s, u"Medium"_s,
                                           u"Light"_s, u"White"_s}));
        // Showing the page stores nothing.
        QSettings settings;
        QVERIFY(settings.allKeys().isEmpty());
    }

    void generalTabStoresAChoiceAndFollowsChangesMadeElsewhere()
    {
        UserDefaults::registerDefaults();
        ShellTestCatalogue catalogue;
        GeneralPreferences page(catalogue.context());
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        UserDefaults elsewhere;
        QSignalSpy fileSources(&elsewhere, &UserDefaults::fileSourceChanged);

        QComboBox* fileSource = combo(page, "fileSource");
        fileSource->setFocus();
        // Down moves from Film Scanner, the default, to the next entry, and this must store it and
        // notify the other instance once.
        QTest::keyClick(fileSource, Qt::Key_Down);
        QCOMPARE(fileSource->currentText(), u"Reflection Print Scanner"_s);
        QCOMPARE(fileSources.count(), 1);
        QCOMPARE(elsewhere.fileSource(), FileSource::reflectionPrintScanner);

        QRadioButton* name = radio(page, u"Name"_s);
        QTest::mouseClick(name, Qt::LeftButton);
        QCOMPARE(elsewhere.sortFilmBySpeed(), false);

        // Now the other direction: changes made through the other instance must show in the open
        // page.
        elsewhere.setApertureStyle(ApertureFormat::Style::fancy);
        QCOMPARE(combo(page, "apertureStyle")->currentText(), u"Fancy"_s);
        elsewhere.setViewerBackgroundColor(ViewerBackgroundColor::white);
        QCOMPARE(combo(page, "viewerBackgroundColor")->currentText(), u"White"_s);
        // A real change, because the click on Name above left the flag false.
        elsewhere.setSortFilmBySpeed(true);
        QCOMPARE(checkedRadio(page), u"Speed"_s);
    }

private:
    // Finds a combo box by its object name, which the page must keep equal to the names used here.
    static QComboBox* combo(QWidget& page, const char* name)
    {
        auto* box = page.findChild<QComboBox*>(QString::fromLatin1(name));
        Q_ASSERT(box);
        return box;
    }

    // Matches the visible text; null when no button carries it.
    static QRadioButton* radio(QWidget& page, const QString& text)
    {
        for (QRadioButton* button : page.findChildren<QRadioButton*>()) {
            if (button->text() == text)
                return button;
        }
        return nullptr;
    }

    // Returns the text of the first checked button, or an empty string if none is checked, which
    // then fails the caller's comparison.
    static QString checkedRadio(QWidget& page)
    {
        for (QRadioButton* button : page.findChildren<QRadioButton*>()) {
            if (button->isChecked())
                return button->text();
        }
        return {};
    }
};

int main(int argc, char* argv[])
{
    // Settings go to a folder of the test's own, named before anything reads them.
    QTemporaryDir configFolder;
    // On Unix, QSettings looks for its files under this folder and builds the file's path from the
    // two names below, so all three are set before the first default-constructed QSettings.
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"UserDefaultsTests"_s);
    QApplication application(argc, argv);
    UserDefaultsTests tests;
    // The exit status is the number of failed tests, so zero means success.
    return QTest::qExec(&tests, argc, argv);
}

#include "UserDefaultsTests.moc"
