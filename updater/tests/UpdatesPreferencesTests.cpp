/*
 * Tests the Updates page, the dialogs shown after a check and the wording of check dates, using
 * real widgets and a loopback server. Most tests work in both directions: they click a control and
 * read the updater or the settings, or change the updater and read the control. The dialog tests
 * build a controller of their own, start a check through it, wait for checkFinished and look at
 * what it opened. Before each test the settings are cleared and the server and updater are built
 * anew.
 */
#include "IncludeBetas.h"
#include "RelativeDateText.h"
#include "SoftwareUpdateController.h"
#include "SoftwareUpdater.h"
#include "UpdateAvailableDialog.h"
#include "UpdaterTestSupport.h"
#include "UpdatesPreferencesView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTextBrowser>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QByteArray feedPath = "/org.rollkeep.Rollkeep/releases/appcast.xml";

} // namespace

// Receives the web pages the program asks the desktop to open.
class PageOpener : public QObject
{
    Q_OBJECT

public:
    QList<QUrl> opened;

public Q_SLOTS:
    // Has to be a slot, because QDesktopServices::setUrlHandler() is given its name as text and
    // calls it through the meta-object.
    void open(const QUrl& url) { opened << url; }
};

// Qt Test runs the private slots as tests, except for initTestCase(), init() and cleanup(), which
// it calls around them, and the _data slots, which supply rows to the test of the same name.
class UpdatesPreferencesTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { useTemporarySettings(); }

    void init()
    {
        // The order matters: the settings are emptied before an updater can read them, and the
        // server has to exist before bundle() asks it for its address.
        QSettings().clear();
        m_server = std::make_unique<LoopbackHttpServer>();
        m_updater = std::make_unique<SoftwareUpdater>(bundle(), options());
    }

    void cleanup()
    {
        // The updater goes first, so it is never left working with a server that is already gone.
        m_updater.reset();
        m_server.reset();
    }

    void automaticChecksEnableTheIntervalAndAutomaticDownloads()
    {
        UpdatesPreferencesView page(*m_updater);
        page.show();
        // The page has to be on screen before it is sent mouse clicks.
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(page.checkForUpdatesToggle()->isChecked());
        QCOMPARE(page.sendsSystemProfileToggle()->isChecked(), false);

        QTest::mouseClick(page.checkForUpdatesToggle(), Qt::LeftButton);
        QCOMPARE(m_updater->automaticallyChecksForUpdates(), false);
        // Only the two controls that depend on automatic checks are disabled. Betas, the system
        // profile and a manual check keep their use without them, so they stay enabled.
        QVERIFY(!page.updateFrequencyPicker()->isEnabled());
        QVERIFY(!page.automaticallyDownloadsToggle()->isEnabled());
        QVERIFY(page.includeBetasToggle()->isEnabled());
        QVERIFY(page.sendsSystemProfileToggle()->isEnabled());
        QVERIFY(page.checkNowButton()->isEnabled());

        // A change made elsewhere shows at once.
        m_updater->setAutomaticallyChecksForUpdates(true);
        QVERIFY(page.checkForUpdatesToggle()->isChecked());
        QVERIFY(page.updateFrequencyPicker()->isEnabled());
        QVERIFY(page.automaticallyDownloadsToggle()->isEnabled());

        QTest::mouseClick(page.automaticallyDownloadsToggle(), Qt::LeftButton);
        QVERIFY(m_updater->automaticallyDownloadsUpdates());
        QTest::mouseClick(page.sendsSystemProfileToggle(), Qt::LeftButton);
        QVERIFY(m_updater->sendsSystemProfile());
    }

    void thePickerShowsTheInterval_data()
    {
        QTest::addColumn<double>("interval");
        QTest::addColumn<QString>("shown");
        QTest::newRow("hourly") << 3600.0 << u"Hourly"_s;
        QTest::newRow("daily") << 86400.0 << u"Daily"_s;
        QTest::newRow("weekly") << 604800.0 << u"Weekly"_s;
        // 7200 seconds matches none of the three entries. The picker then shows an empty text and
        // has index -1, so it does not pretend that the nearest entry was chosen.
        QTest::newRow("another interval selects nothing") << 7200.0 << QString();
    }

    void thePickerShowsTheInterval()
    {
        QFETCH(double, interval);
        QFETCH(QString, shown);
        // Set before the page is built, so this covers the first display; following a later change
        // is covered in the next test.
        m_updater->setUpdateCheckInterval(interval);
        UpdatesPreferencesView page(*m_updater);
        QComboBox* picker = page.updateFrequencyPicker();
        QCOMPARE(picker->count(), 3);
        QCOMPARE(picker->itemText(0), u"Hourly"_s);
        QCOMPARE(picker->itemText(2), u"Weekly"_s);
        QCOMPARE(picker->currentText(), shown);
        QCOMPARE(picker->currentIndex() == -1, shown.isEmpty());
    }

    void choosingAnIntervalStoresIt()
    {
        UpdatesPreferencesView page(*m_updater);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.updateFrequencyPicker()->currentText(), u"Daily"_s);
        page.updateFrequencyPicker()->setFocus();
        // Daily is the second of three entries, so one step down chooses Weekly, and the updater
        // has to hold 604800 seconds.
        QTest::keyClick(page.updateFrequencyPicker(), Qt::Key_Down);
        QCOMPARE(m_updater->updateCheckInterval(), 604800.0);
        m_updater->setUpdateCheckInterval(3600);
        QCOMPARE(page.updateFrequencyPicker()->currentText(), u"Hourly"_s);
    }

    void theBetaToggleStoresAndFollowsTheSetting()
    {
        UpdatesPreferencesView page(*m_updater);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QVERIFY(!page.includeBetasToggle()->isChecked());
        QTest::mouseClick(page.includeBetasToggle(), Qt::LeftButton);
        // The key is spelled out here instead of using the constant, so renaming the stored
        // setting would make this fail.
        QCOMPARE(QSettings().value(u"IncludeBetas"_s).toBool(), true);
        QVERIFY(IncludeBetas::includeBetaReleases());

        // The setter is static and knows nothing of the page, so the toggle can only follow
        // through a change notice.
        IncludeBetas::setIncludeBetaReleases(false);
        QVERIFY(!page.includeBetasToggle()->isChecked());
    }

    void helpTextsNameThisPlatform()
    {
        UpdatesPreferencesView page(*m_updater);
        QStringList texts;
        for (QLabel* label : page.findChildren<QLabel*>())
            texts << label->text();
        QVERIFY(texts.contains(u"Provide information about your computer, such as operating system version, "
                               u"computer model, and language to help guide development."_s));
        QVERIFY(texts.contains(u"Download new versions in the background when available."_s));
        QCOMPARE(page.sendsSystemProfileToggle()->text(), u"Send anonymous system information"_s);
    }

    void checkNowShowsTheNewCheckDateAtOnce()
    {
        // The published version equals the installed one, so the check succeeds and gets a date
        // without an update on offer.
        publish(*m_server, feedPath, { { u"100"_s, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
        UpdatesPreferencesView page(*m_updater);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.lastCheckLabel()->text(), u"Never"_s);

        QSignalSpy finished(m_updater.get(), &SoftwareUpdater::checkFinished);
        QTest::mouseClick(page.checkNowButton(), Qt::LeftButton);
        QVERIFY(finished.wait(15000));
        QVERIFY(finished.first().first().value<UpdateCheckResult>().userInitiated);
        // The time of day depends on when the test runs, so only the beginning of the text is
        // compared.
        QVERIFY2(page.lastCheckLabel()->text().startsWith(u"Today at "_s),
            qPrintable(page.lastCheckLabel()->text()));
        QCOMPARE(m_server->requests().size(), 1);
    }

    void datesNameNearbyDays_data()
    {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("text");
        const QLocale c = QLocale::c();
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        // The 59 seconds are dropped and not rounded up: 08:05:59 reads 08:05.
        QTest::newRow("today") << QDateTime(QDate(2024, 3, 15), QTime(8, 5, 59)) << c << u"Today at 08:05"_s;
        // Calendar days decide, not elapsed hours. Seen from noon on 15 March, this time and the
        // one in the next row are each 12 hours and 1 minute away, yet one is yesterday and the
        // other tomorrow.
        QTest::newRow("yesterday") << QDateTime(QDate(2024, 3, 14), QTime(23, 59)) << c << u"Yesterday at 23:59"_s;
        QTest::newRow("tomorrow") << QDateTime(QDate(2024, 3, 16), QTime(0, 1)) << c << u"Tomorrow at 00:01"_s;
        // Two days back no word fits any more, so the date is written in the locale's long form
        // with the time after it.
        QTest::newRow("earlier") << QDateTime(QDate(2024, 3, 13), QTime(9, 0)) << c
                                 << c.toString(QDate(2024, 3, 13), QLocale::LongFormat) + u" at 09:00"_s;
        QTest::newRow("twelve-hour clock") << QDateTime(QDate(2024, 3, 15), QTime(14, 5, 30)) << us
                                           << u"Today at 2:05 PM"_s;
    }

    void datesNameNearbyDays()
    {
        QFETCH(QDateTime, date);
        QFETCH(QLocale, locale);
        QFETCH(QString, text);
        // A fixed moment in place of the clock keeps the rows true on whatever day the test runs.
        const QDateTime now(QDate(2024, 3, 15), QTime(12, 0));
        QCOMPARE(relativeDateText(date, now, locale), text);
    }

    void aNewerVersionOpensTheUpdateDialog()
    {
        FeedRelease release { u"101"_s, u"1.1"_s, u"/rollkeep-1.1.tar.gz"_s, "payload" };
        // The notes are HTML. Looking for their words in the plain text of the browser shows that
        // they arrived there.
        release.notes = u"<h3>Rollkeep 1.1</h3><ul><li>Faster tables</li></ul>"_s;
        release.link = m_server->url(u"/download-page"_s).toString();
        publish(*m_server, feedPath, { release });
        SoftwareUpdateController controller(bundle(), quietOptions());
        PageOpener opener;
        // Takes over http addresses, so the click below reaches this object and no real browser
        // opens. It is removed again before the object goes out of scope.
        QDesktopServices::setUrlHandler(u"http"_s, &opener, "open");

        QSignalSpy finished(&controller.updater(), &SoftwareUpdater::checkFinished);
        controller.checkForUpdates();
        QVERIFY(finished.wait(15000));
        UpdateAvailableDialog* dialog = controller.updateDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        QVERIFY(dialog->releaseNotes()->toPlainText().contains(u"Faster tables"_s));
        QStringList texts;
        for (QLabel* label : dialog->findChildren<QLabel*>())
            texts << label->text();
        // 1.1 is the short version from the feed and 1.0 that of the bundle; the numbers compared,
        // 101 and 100, are not shown to the user.
        QVERIFY2(texts.contains(u"Rollkeep 1.1 is now available\u2014you have 1.0."_s),
            qPrintable(texts.join(u'|')));

        QTest::mouseClick(dialog->openDownloadPageButton(), Qt::LeftButton);
        QDesktopServices::unsetUrlHandler(u"http"_s);
        QCOMPARE(opener.opened, QList<QUrl> { m_server->url(u"/download-page"_s) });
        // Opening the page fetched nothing more than the feed.
        QCOMPARE(m_server->requests().size(), 1);
    }

    void aKeptDownloadIsNamedInTheDialog()
    {
        publish(*m_server, feedPath, { { u"101"_s, u"1.1"_s, u"/rollkeep-1.1.tar.gz"_s, "payload" } });
        SoftwareUpdateController controller(bundle(), quietOptions());
        // Set before the check, since the download is part of it: by the time checkFinished
        // arrives the result already names the kept file.
        controller.updater().setAutomaticallyDownloadsUpdates(true);
        QSignalSpy finished(&controller.updater(), &SoftwareUpdater::checkFinished);
        controller.checkForUpdates();
        QVERIFY(finished.wait(15000));
        const UpdateCheckResult result = finished.first().first().value<UpdateCheckResult>();
        QVERIFY(result.downloadedFile);
        QVERIFY(controller.updateDialog());
        bool named = false;
        // The full path may stand anywhere within a label, so the wording around it can change
        // freely.
        for (QLabel* label : controller.updateDialog()->findChildren<QLabel*>())
            named = named || label->text().contains(*result.downloadedFile);
        QVERIFY(named);
    }

    void aClosedUpdateDialogIsNotReopenedByTheSchedule()
    {
        publish(*m_server, feedPath, { { u"101"_s, u"1.1"_s, u"/rollkeep-1.1.tar.gz"_s, "payload" } });
        SoftwareUpdateController controller(bundle(), quietOptions());
        QSignalSpy finished(&controller.updater(), &SoftwareUpdater::checkFinished);
        // Runs a check as the schedule would, not as one the user asked for, and returns false if
        // no result comes within 15 seconds.
        auto scheduledCheck = [&] {
            finished.clear();
            controller.updater().checkForUpdatesInBackground();
            return finished.wait(15000);
        };

        QVERIFY(scheduledCheck());
        // A QPointer becomes null when the dialog is deleted, which is how the test notices its
        // end without touching freed memory.
        QPointer<UpdateAvailableDialog> dialog = controller.updateDialog();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowExposed(dialog));
        // While it is open, the same version leaves it as it is.
        QVERIFY(scheduledCheck());
        QCOMPARE(controller.updateDialog(), dialog.data());

        QTest::keyClick(dialog, Qt::Key_Escape);
        // The deletion may come only after the key press has been handled, so this line keeps the
        // event loop running until it has happened.
        QTRY_VERIFY(!dialog);
        QVERIFY(scheduledCheck());
        // The feed still offers 101, the version just closed, so a background check must not bring
        // it up again.
        QCOMPARE(controller.updateDialog(), nullptr);

        // Asked for, it is shown all the same.
        controller.checkForUpdates();
        QVERIFY(finished.wait(15000));
        QVERIFY(controller.updateDialog());
        controller.updateDialog()->close();
        QTRY_COMPARE(controller.updateDialog(), nullptr);

        // A newer version than the one closed opens it again.
        publish(*m_server, feedPath, { { u"102"_s, u"1.2"_s, u"/rollkeep-1.2.tar.gz"_s, "payload 2" } });
        QVERIFY(scheduledCheck());
        QVERIFY(controller.updateDialog());
        // Closing 101 silences that version only; 102 is shown even though the check is again a
        // background one.
        QCOMPARE(controller.updateDialog()->update().version, u"102"_s);
    }

    void onlyAskedForChecksReportNothingNewOrAFailure()
    {
        publish(*m_server, feedPath, { { u"100"_s, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
        SoftwareUpdateController controller(bundle(), quietOptions());
        QSignalSpy finished(&controller.updater(), &SoftwareUpdater::checkFinished);

        controller.updater().checkForUpdatesInBackground();
        QVERIFY(finished.wait(15000));
        // Nothing was asked for, so being up to date is not worth a message.
        QCOMPARE(controller.messageBox(), nullptr);
        QCOMPARE(controller.updateDialog(), nullptr);

        controller.checkForUpdates();
        QVERIFY(finished.wait(15000));
        QVERIFY(controller.messageBox());
        QCOMPARE(controller.messageBox()->text(), u"You\u2019re up to date!"_s);
        QCOMPARE(controller.messageBox()->informativeText(),
            u"Rollkeep 1.0 is currently the newest version available."_s);

        m_server->respond(feedPath, { 404, "gone", {} });
        controller.updater().checkForUpdatesInBackground();
        QVERIFY(finished.wait(15000));
        // The box from the check before is still there, and its icon shows that the failed
        // background check neither replaced nor changed it.
        QCOMPARE(controller.messageBox()->icon(), QMessageBox::Information);
        controller.checkForUpdates();
        QVERIFY(finished.wait(15000));
        // The same failure in a check the user asked for is reported, and the box now carries a
        // warning.
        QCOMPARE(controller.messageBox()->icon(), QMessageBox::Warning);
        QVERIFY(controller.messageBox()->text().startsWith(u"The update information could not be loaded"_s));
    }

private:
    // Reads the address of the current server, so it can be called only once init() has created
    // one.
    BundleInfo bundle() const
    {
        BundleInfo info;
        info.identifier = u"org.rollkeep.Rollkeep"_s;
        info.version = u"100"_s;
        info.shortVersion = u"1.0"_s;
        info.feedURL = m_server->url(QString::fromUtf8(feedPath)).toString();
        return info;
    }

    // Leaves the launch delay at its default. The updater built with these options is never
    // started by a test here, so it checks only when told to.
    UpdaterOptions options() const
    {
        UpdaterOptions options;
        options.allowLoopbackHttp = true;
        options.downloadFolder = m_downloads.path();
        return options;
    }

    // No automatic check during the test.
    UpdaterOptions quietOptions() const
    {
        // The local variable hides the method of the same name, hence the call through this.
        UpdaterOptions options = this->options();
        // One hour in milliseconds, far longer than any wait in these tests.
        options.launchDelayMs = 3'600'000;
        return options;
    }

    // Unlike the server and the updater, this folder is shared by all tests of the class, so a
    // file kept by one is still there for the next.
    QTemporaryDir m_downloads;
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<SoftwareUpdater> m_updater;
};

// Creates the QApplication that the widgets need before running the tests. The moc output is
// included afterwards because the classes with Q_OBJECT are defined in this source file and not in
// a header.
QTEST_MAIN(UpdatesPreferencesTests)
#include "UpdatesPreferencesTests.moc"
