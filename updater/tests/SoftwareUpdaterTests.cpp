/*
 * Drives the updater against a loopback HTTP server and checks what each update check reports,
 * stores, downloads and logs. In the first fixture a test publishes a feed, builds an updater from
 * bundle() and options(), and runs it through check(), which hands back the result carried by
 * checkFinished; the server's request log then shows what was really fetched. The second fixture
 * covers the delegate that turns a release feed address into a beta one, and the beta flag it
 * depends on. Both fixtures use the process-wide QSettings, which is moved to a temporary folder
 * before the first test and cleared before each one.
 */
#include "IncludeBetas.h"
#include "SoftwareUpdater.h"
#include "SoftwareUpdaterDelegate.h"
#include "PeakMemory.h"
#include "UpdateDownload.h"
#include "UpdaterLog.h"
#include "UpdaterTestSupport.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The feed paths below begin with this identifier because the delegate rewrites only a release
// path that names the bundle's own identifier. If the two differed, a check with betas on would
// stay on the release feed.
const QString bundleID = u"org.rollkeep.Rollkeep"_s;
const QByteArray releasesFeed = "/org.rollkeep.Rollkeep/releases/appcast.xml";
const QByteArray betasFeed = "/org.rollkeep.Rollkeep/betas/appcast.xml";

// Lines logged through one category (the plain, default one unless
// named) while it lives.
class PlainLogCapture
{
public:
    // The lines and the category are shared by all captures, so a new one discards what an earlier
    // one collected. The category is kept as a pointer, so the string must live as long as the
    // capture.
    explicit PlainLogCapture(const char* category = "default")
    {
        s_lines.clear();
        s_category = category;
        // Installed last, so that a message arriving right away finds the list emptied and the
        // category set.
        m_previous = qInstallMessageHandler(&capture);
    }
    // Puts back the handler found at construction, so captures must end in the reverse order of
    // their creation.
    ~PlainLogCapture() { qInstallMessageHandler(m_previous); }
    QStringList lines() const { return s_lines; }

private:
    // Static because qInstallMessageHandler takes a plain function pointer, which is also why the
    // collected lines are static. Messages of other categories are dropped, not passed on to the
    // previous handler.
    static void capture(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        // The views compare the characters; comparing the two pointers would only tell whether
        // both names sit at the same address.
        if (QByteArrayView(context.category) == QByteArrayView(s_category))
            s_lines << message;
    }
    static inline QStringList s_lines;
    static inline const char* s_category = "default";
    QtMessageHandler m_previous;
};

// The version a check offered, or "none".
QString offeredVersion(const UpdateCheckResult& result)
{
    // Any result without an update gives "none", whatever its outcome. A failed expectation then
    // prints that word, where reading the version of an absent update would be undefined.
    return result.update ? result.update->version : u"none"_s;
}

// The code of a check's error, for a check that has one.
std::optional<UpdaterError::Code> errorCode(const UpdateCheckResult& result)
{
    // Wrapping the code in an optional gives both branches a common type. Compared with a plain
    // code, an empty optional is unequal, so a missing error fails the expectation without being
    // dereferenced.
    return result.error ? std::optional(result.error->code()) : std::nullopt;
}

// Leaves the feed address unset. The channel has two empty forms that the delegate treats
// differently: nullopt means that the bundle names no channel, QString() that it names an empty
// one.
BundleInfo bundleWithChannel(std::optional<QString> channel)
{
    BundleInfo bundle;
    bundle.identifier = bundleID;
    bundle.updateChannel = std::move(channel);
    return bundle;
}

} // namespace

// GoogleTest builds a new fixture object for each test, so the request log and the download folder
// start empty. That is what lets the tests expect exact request counts and exact folder listings.
class SoftwareUpdaterTest : public ::testing::Test
{
protected:
    // Runs before the first SetUp(), so the clearing there hits the temporary settings and not
    // those of the user running the tests.
    static void SetUpTestSuite() { useTemporarySettings(); }
    void SetUp() override { QSettings().clear(); }

    // Version 100 is the installed version that published ones are measured against: 101 is newer,
    // 99 is older. The address holds the port of this fixture's server, so it is of use only
    // within the same test.
    BundleInfo bundle(const QByteArray& feedPath = releasesFeed) const
    {
        BundleInfo info;
        info.identifier = bundleID;
        info.version = u"100"_s;
        info.shortVersion = u"1.0"_s;
        info.feedURL = server.url(QString::fromUtf8(feedPath)).toString();
        return info;
    }

    // The test server speaks plain HTTP, so loopback HTTP has to be allowed. With no minimum
    // interval a test may ask for checks a fraction of a second apart, and with no launch delay
    // start() can check at once.
    UpdaterOptions options() const
    {
        UpdaterOptions options;
        options.allowLoopbackHttp = true;
        options.minimumCheckInterval = 0;
        options.launchDelayMs = 0;
        options.downloadFolder = downloads.path();
        return options;
    }

    // Runs one user-initiated check to its end and returns its result. A timeout throws, because
    // the fatal GoogleTest assertions work only in functions returning void; the framework reports
    // the exception as a failure of the test.
    static UpdateCheckResult check(SoftwareUpdater& updater)
    {
        // Made before the check begins, so that a signal sent during the call itself is recorded
        // too.
        QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
        updater.checkForUpdates();
        // The wait is only for a check still running: wait() looks for a further signal, so after
        // one that has already come it would sit out the full 15 seconds and fail.
        if (finished.isEmpty() && !finished.wait(15000))
            throw std::runtime_error("the check did not finish");
        return finished.first().first().value<UpdateCheckResult>();
    }

    // Hidden files are listed as well, so a partial download left under a name beginning with a
    // dot would also be noticed.
    QStringList downloadedFiles() const
    {
        return QDir(downloads.path()).entryList(QDir::Files | QDir::Hidden);
    }

    // The server and the folder outlive the updaters, which are locals of the test bodies.
    LoopbackHttpServer server;
    QTemporaryDir downloads;
};

TEST_F(SoftwareUpdaterTest, ANewerVersionIsReportedAndTheCheckDateStored)
{
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, u"/rollkeep-1.1.tar.gz"_s, "payload" } });
    SoftwareUpdater updater(bundle(), options());
    EXPECT_FALSE(updater.lastUpdateCheckDate().has_value());
    QSignalSpy dated(&updater, &SoftwareUpdater::lastUpdateCheckDateChanged);
    // The bounds below are a second wide on both sides, so a date stored in whole seconds still
    // passes. A check at 12:00:00.700 stored as 12:00:00 is compared with 11:59:59.699, one second
    // before this value.
    const QDateTime before = QDateTime::currentDateTimeUtc().addMSecs(-1);

    const UpdateCheckResult result = check(updater);

    ASSERT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable);
    EXPECT_TRUE(result.userInitiated);
    EXPECT_EQ(result.update->version, u"101"_s);
    EXPECT_EQ(result.update->shortVersion, u"1.1"_s);
    EXPECT_FALSE(result.downloadedFile.has_value());
    EXPECT_FALSE(result.error.has_value());
    ASSERT_TRUE(updater.lastUpdateCheckDate().has_value());
    EXPECT_GE(*updater.lastUpdateCheckDate(), before.addSecs(-1));
    EXPECT_LE(*updater.lastUpdateCheckDate(), QDateTime::currentDateTimeUtc().addSecs(1));
    EXPECT_EQ(dated.count(), 1);
    // Without automatic downloads nothing is fetched but the feed.
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().method, "GET");
    EXPECT_EQ(server.requests().first().path(), releasesFeed);
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(SoftwareUpdaterTest, TheSameOrAnOlderVersionIsUpToDate)
{
    // The installed version is 100, so these are an equal, an older and again an equal version.
    // "100.0" differs from "100" as text, so this case would catch a comparison that takes any
    // different string for a newer version.
    for (const QString& published : { u"100"_s, u"99"_s, u"100.0"_s }) {
        publish(server, releasesFeed, { { published, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
        SoftwareUpdater updater(bundle(), options());
        const UpdateCheckResult result = check(updater);
        EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::upToDate) << published.toStdString();
        EXPECT_FALSE(result.update.has_value());
        EXPECT_TRUE(updater.lastUpdateCheckDate().has_value());
    }
}

TEST_F(SoftwareUpdaterTest, TheNewestOfSeveralNewerVersionsIsOffered)
{
    // The newest version stands in the middle, so taking the first item (101) or the last one (99)
    // would fail.
    publish(server, releasesFeed,
        { { u"101"_s, u"1.1"_s, u"/a"_s, "a" }, { u"103"_s, u"1.3"_s, u"/c"_s, "c" },
            { u"99"_s, u"0.9"_s, u"/z"_s, "z" } });
    SoftwareUpdater updater(bundle(), options());
    EXPECT_EQ(offeredVersion(check(updater)), u"103"_s);
}

TEST_F(SoftwareUpdaterTest, WithBetaReleasesOnTheDelegateMovesTheCheckToTheBetaFeed)
{
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, u"/release.tar.gz"_s, "release" } });
    publish(server, betasFeed, { { u"102"_s, u"1.2b1"_s, u"/beta.tar.gz"_s, "beta" } });
    // Declared before the updater and so destroyed after it, which keeps the pointer given to
    // setDelegate() valid for the updater's whole life.
    SoftwareUpdaterDelegate delegate(bundle());
    SoftwareUpdater updater(bundle(), options());
    updater.setDelegate(&delegate);

    // One updater serves both settings, which shows that the feed is chosen anew at each check.
    // The second check offers 101 although the first one had already offered the higher 102.
    IncludeBetas::setIncludeBetaReleases(true);
    EXPECT_EQ(offeredVersion(check(updater)), u"102"_s);
    IncludeBetas::setIncludeBetaReleases(false);
    EXPECT_EQ(offeredVersion(check(updater)), u"101"_s);

    // Two checks make two requests: each asks one feed only and does not look at the other for
    // comparison.
    ASSERT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests().at(0).path(), betasFeed);
    EXPECT_EQ(server.requests().at(1).path(), releasesFeed);
}

TEST_F(SoftwareUpdaterTest, AnAutomaticDownloadIsKeptWhenItMatchesTheFeed)
{
    // The payload is 100003 bytes long with a tail of its own, so a file that was cut short or put
    // together in the wrong order would not compare equal.
    const QByteArray payload = QByteArray(100000, 'x') + "end";
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, u"/files/rollkeep-1.1.tar.gz"_s, payload } });
    SoftwareUpdater updater(bundle(), options());
    updater.setAutomaticallyDownloadsUpdates(true);

    const UpdateCheckResult result = check(updater);

    ASSERT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable);
    EXPECT_FALSE(result.error.has_value());
    ASSERT_TRUE(result.downloadedFile.has_value());
    // The file is named after the last part of the download address; the "/files/" before it does
    // not become a folder.
    EXPECT_EQ(*result.downloadedFile, QDir(downloads.path()).filePath(u"rollkeep-1.1.tar.gz"_s));
    // Comparing the whole listing also shows that no temporary file is left beside the finished
    // one.
    EXPECT_EQ(downloadedFiles(), QStringList { u"rollkeep-1.1.tar.gz"_s });
    QFile kept(*result.downloadedFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), payload);
    // Nothing downloaded is ever made runnable.
    EXPECT_FALSE(
        kept.permissions() & (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther));
    EXPECT_EQ(server.requestsTo("/files/rollkeep-1.1.tar.gz").size(), 1);
}

TEST_F(SoftwareUpdaterTest, AKeptDownloadThatStillMatchesIsNotFetchedAgain)
{
    const QByteArray payload = QByteArray(50000, 'y') + "end";
    const QByteArray path = "/files/rollkeep-1.1.tar.gz";
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, QString::fromUtf8(path), payload } });
    SoftwareUpdater updater(bundle(), options());
    updater.setAutomaticallyDownloadsUpdates(true);

    const UpdateCheckResult first = check(updater);
    ASSERT_TRUE(first.downloadedFile.has_value());
    // The second check reads the feed again and finds the file of the first one in place, so it
    // reports the same path without a second request for the download.
    const UpdateCheckResult again = check(updater);
    EXPECT_EQ(again.downloadedFile, first.downloadedFile);
    EXPECT_FALSE(again.error.has_value());
    EXPECT_EQ(server.requestsTo(path).size(), 1);

    // A kept file that no longer matches, though as long, is fetched anew.
    {
        // The block closes the file, and so writes out the change, before the next check reads it.
        // ReadWrite does not truncate: only the first byte turns from y to z and the length stays
        // 50003, which leaves the digest as the one thing that can tell.
        QFile kept(*first.downloadedFile);
        ASSERT_TRUE(kept.open(QIODevice::ReadWrite));
        kept.write("z");
    }
    const UpdateCheckResult refetched = check(updater);
    EXPECT_EQ(refetched.downloadedFile, first.downloadedFile);
    // Two requests for three checks: the first download and the one after the change. The check in
    // between added none.
    EXPECT_EQ(server.requestsTo(path).size(), 2);
    QFile kept(*first.downloadedFile);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), payload);
    // The new download took the place of the spoiled file under the same name.
    EXPECT_EQ(downloadedFiles(), QStringList { u"rollkeep-1.1.tar.gz"_s });
}

TEST_F(SoftwareUpdaterTest, ADownloadThatDoesNotMatchTheFeedIsDiscarded)
{
    struct Case
    {
        const char* name;
        FeedRelease release;
    };
    // The length published here is the true one, 16 bytes, and only the digest is that of another
    // text.
    FeedRelease otherDigest { u"101"_s, u"1.1"_s, u"/r.tar.gz"_s, "the real payload" };
    otherDigest.publishedSha256
        = QCryptographicHash::hash("something else", QCryptographicHash::Sha256).toHex();
    // Here the digest is right and only the length is wrong: 16 bytes are served where the feed
    // says 4, and in the next case where it says 400. A matching digest therefore does not make up
    // for a wrong length.
    FeedRelease longer { u"101"_s, u"1.1"_s, u"/r.tar.gz"_s, "the real payload" };
    longer.publishedLength = 4;
    FeedRelease shorter { u"101"_s, u"1.1"_s, u"/r.tar.gz"_s, "the real payload" };
    shorter.publishedLength = 400;
    for (const Case& test : { Case { "other digest", otherDigest }, Case { "longer than published", longer },
             Case { "shorter than published", shorter } }) {
        publish(server, releasesFeed, { test.release });
        SoftwareUpdater updater(bundle(), options());
        updater.setAutomaticallyDownloadsUpdates(true);
        const UpdateCheckResult result = check(updater);
        // The outcome speaks for the feed and the error for the download. A download that had to
        // be thrown away still leaves the newer version reported.
        EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable) << test.name;
        EXPECT_FALSE(result.downloadedFile.has_value()) << test.name;
        ASSERT_TRUE(result.error.has_value()) << test.name;
        EXPECT_EQ(errorCode(result), UpdaterError::Code::checksumMismatch) << test.name;
        EXPECT_TRUE(downloadedFiles().isEmpty())
            << test.name << ": " << downloadedFiles().join(u' ').toStdString();
    }
}

TEST_F(SoftwareUpdaterTest, AFailedDownloadLeavesNoFile)
{
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, u"/missing.tar.gz"_s, "payload" } });
    // Has to come after publish(), which has just set the payload as the reply for this path; the
    // later reply replaces it.
    server.respond("/missing.tar.gz", { 404, "gone", {} });
    SoftwareUpdater updater(bundle(), options());
    updater.setAutomaticallyDownloadsUpdates(true);
    const UpdateCheckResult result = check(updater);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::updateAvailable);
    ASSERT_TRUE(result.error.has_value());
    // A reply with an error status has its own code, distinct from the one for a body that arrived
    // but did not match.
    EXPECT_EQ(errorCode(result), UpdaterError::Code::download);
    EXPECT_TRUE(downloadedFiles().isEmpty());
}

TEST_F(SoftwareUpdaterTest, OnlyHttpsIsFetched)
{
    publish(server, releasesFeed, { { u"101"_s, u"1.1"_s, u"/r.tar.gz"_s, "payload" } });
    UpdaterOptions strict = options();
    // The published feed is in order, so with loopback HTTP switched off the address alone makes
    // the check fail. The empty request log shows that it was refused before anything was sent.
    strict.allowLoopbackHttp = false;
    SoftwareUpdater updater(bundle(), strict);
    const UpdateCheckResult result = check(updater);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(errorCode(result), UpdaterError::Code::insecureAddress);
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_FALSE(updater.lastUpdateCheckDate().has_value());

    // A download address that is not https is refused the same way.
    AppcastItem release;
    release.downloadURL = server.url(u"/r.tar.gz"_s);
    release.length = 7;
    // Called directly, because the check above stops at the feed and never gets as far as a
    // download. The network manager is a child of the updater, which deletes it.
    QFuture<QString> download
        = UpdateDownload::download(*new QNetworkAccessManager(&updater), release, downloads.path(), false);
    // The download reports its failure through the future, and waitForFinished() throws it again
    // here. ADD_FAILURE() does not leave the test, so the request log is still looked at
    // afterwards.
    try {
        download.waitForFinished();
        ADD_FAILURE() << "an http download was accepted";
    } catch (const UpdaterError& error) {
        EXPECT_EQ(error.code(), UpdaterError::Code::insecureAddress);
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SoftwareUpdaterTest, ARedirectAwayFromASecureAddressIsNotFollowed)
{
    // The redirect leads back to the port of the same server, so following it would show as a
    // second request. Loopback HTTP is allowed in these options, which means that the allowance
    // for the feed address does not extend to this target.
    const QByteArray elsewhere = "http://localhost:" + QByteArray::number(server.port()) + releasesFeed;
    server.respond("/moved.xml", { 302, {}, { { "Location", elsewhere } } });
    SoftwareUpdater updater(bundle("/moved.xml"), options());
    const UpdateCheckResult result = check(updater);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(errorCode(result), UpdaterError::Code::insecureAddress);
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests().first().path(), "/moved.xml");
}

TEST_F(SoftwareUpdaterTest, AServerErrorOrANonFeedFailsTheCheck)
{
    // A reply with status 200 whose body is no feed counts as unreadable, while the path below,
    // for which no reply was set, counts as a network error.
    server.respond("/broken.xml", { 200, "<html>maintenance</html>", {} });
    SoftwareUpdater broken(bundle("/broken.xml"), options());
    UpdateCheckResult result = check(broken);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(errorCode(result), UpdaterError::Code::unreadableFeed);

    SoftwareUpdater missing(bundle("/nothing-here.xml"), options());
    result = check(missing);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(errorCode(result), UpdaterError::Code::network);

    // Neither is a check the Updates page may date; the schedule still
    // waits an interval before trying again.
    EXPECT_FALSE(broken.lastUpdateCheckDate().has_value());
    EXPECT_FALSE(missing.lastUpdateCheckDate().has_value());
    const QDateTime failedAt = QDateTime::currentDateTimeUtc();
    // The failed check left no date to show, yet it is what the schedule counts from. Were it
    // forgotten, the next check would be due at once, as it is for an updater that has never
    // checked.
    missing.start();
    ASSERT_TRUE(missing.nextScheduledCheck().has_value());
    // 86400 seconds is the default interval, times 1000 because msecsTo() counts milliseconds. The
    // 5000 ms of slack cover the time between the failed check and the reading of the clock.
    EXPECT_NEAR(double(failedAt.msecsTo(*missing.nextScheduledCheck())), 86400.0 * 1000, 5000);
}

// A server that answers with an endless body: the feed is dropped as soon
// as it passes what a feed can be, a download as soon as it passes the
// length the feed gave it; each says why in the log, and the process never
// holds the body.
TEST_F(SoftwareUpdaterTest, AnEndlessReplyIsDroppedAtItsBound)
{
    // The flag chooses which of the two replies has no end. The logged text is compared as the
    // beginning of a line, so whatever follows it is left open.
    struct Case
    {
        const char* name;
        bool endlessFeed;
        QString logged;
    };
    for (const Case& test : { Case { "feed", true,
                                  u"Update check failed: The update information could not be read: it was longer "
                                  "than the 4194304 bytes such a reply can have"_s },
             Case { "download", false, u"Discarded the download of "_s } }) {
        // Each round has a server of its own, so the first endless run on record belongs to that
        // round.
        LoopbackHttpServer endlessServer;
        if (test.endlessFeed)
            endlessServer.respond(releasesFeed, LoopbackHttpServer::endless());
        else
            publish(endlessServer, releasesFeed, { { u"101"_s, u"1.1"_s, u"/r.tar.gz"_s, "payload" } });
        // In the round with the endless feed this reply is not reached, since the check has
        // already failed by then.
        endlessServer.respond("/r.tar.gz", LoopbackHttpServer::endless());
        BundleInfo info = bundle();
        info.feedURL = endlessServer.url(QString::fromUtf8(releasesFeed)).toString();
        SoftwareUpdater updater(info, options());
        updater.setAutomaticallyDownloadsUpdates(true);
        // Listens to the updater's own category instead of the default one, and starts before the
        // check so that its first line is not missed.
        const PlainLogCapture log(lcSoftwareUpdater().categoryName());
        const PeakMemory memory;

        const UpdateCheckResult result = check(updater);

        ASSERT_TRUE(result.error.has_value()) << test.name;
        // The same endless body is reported in two ways: a feed past its bound is unreadable, a
        // download past its published length does not match the feed.
        EXPECT_EQ(errorCode(result),
            test.endlessFeed ? UpdaterError::Code::unreadableFeed : UpdaterError::Code::checksumMismatch)
            << test.name;
        const QStringList said = log.lines();
        EXPECT_TRUE(std::any_of(said.begin(), said.end(), [&](const QString& line) { return line.startsWith(test.logged); }))
            << test.name << ": " << said.join(u'\n').toStdString();
        // The check can finish before the server has noticed the closed connection, so the record
        // of the run has to be waited for.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !endlessServer.endlessRuns().isEmpty(); }, 15000)) << test.name;
        EXPECT_TRUE(endlessServer.endlessRuns().first().closedByClient) << test.name;
        // The server may send more than the client accepts, because some bytes are still on their
        // way when the connection closes. The count is therefore held against the server's
        // allowance and not against the client's bound.
        EXPECT_LT(endlessServer.endlessRuns().first().bytesSent, LoopbackHttpServer::endlessAllowance) << test.name;
        EXPECT_LT(memory.growth(), LoopbackHttpServer::endlessAllowance) << test.name;
        EXPECT_TRUE(downloadedFiles().isEmpty()) << test.name;
    }
}

TEST_F(SoftwareUpdaterTest, AFailedCheckKeepsTheDateOfTheLastCheckThatReadTheFeed)
{
    publish(server, releasesFeed, { { u"100"_s, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
    SoftwareUpdater updater(bundle(), options());
    check(updater);
    const std::optional<QDateTime> read = updater.lastUpdateCheckDate();
    ASSERT_TRUE(read.has_value());
    // Made after the good check, so the count expected at the end covers only the failed ones.
    QSignalSpy dated(&updater, &SoftwareUpdater::lastUpdateCheckDateChanged);

    // One failure comes from the status of the reply and one from its content. Neither may move
    // the date or announce a change of it.
    for (const LoopbackHttpServer::Response& response :
         { LoopbackHttpServer::Response { 503, "busy", {} }, LoopbackHttpServer::Response { 200, "not a feed", {} } }) {
        server.respond(releasesFeed, response);
        EXPECT_EQ(check(updater).outcome, UpdateCheckResult::Outcome::failed) << response.status;
        EXPECT_EQ(updater.lastUpdateCheckDate(), read) << response.status;
    }
    EXPECT_EQ(dated.count(), 0);
}

TEST_F(SoftwareUpdaterTest, WithoutAFeedNothingIsCheckedOrScheduled)
{
    BundleInfo noFeed = bundle();
    // Everything else in the bundle stays valid, so the missing address alone keeps start() from
    // scheduling and gives the manual check an error of its own.
    noFeed.feedURL.reset();
    SoftwareUpdater updater(noFeed, options());
    updater.start();
    EXPECT_FALSE(updater.nextScheduledCheck().has_value());
    const UpdateCheckResult result = check(updater);
    EXPECT_EQ(result.outcome, UpdateCheckResult::Outcome::failed);
    EXPECT_EQ(errorCode(result), UpdaterError::Code::noFeed);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(SoftwareUpdaterTest, AutomaticChecksRunAtTheChosenInterval)
{
    publish(server, releasesFeed, { { u"100"_s, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
    SoftwareUpdater updater(bundle(), options());
    // An interval this short takes effect only because options() sets the minimum to zero.
    updater.setUpdateCheckInterval(0.3);
    QSignalSpy finished(&updater, &SoftwareUpdater::checkFinished);
    updater.start();

    // The first check is due at once (none was made before), the next one
    // interval after it.
    while (finished.count() < 3 && finished.wait(15000)) { }
    // The loop ends with the third result or when a wait of 15 seconds runs out, and this line
    // tells the two apart. The schedule keeps running, so more than three results are fine.
    ASSERT_GE(finished.count(), 3);
    for (const QList<QVariant>& arguments : finished)
        EXPECT_FALSE(arguments.first().value<UpdateCheckResult>().userInitiated);
    EXPECT_GE(server.requests().size(), 3);

    updater.setAutomaticallyChecksForUpdates(false);
    // Switching automatic checks off takes away the planned check right away, without waiting for
    // it to come due.
    EXPECT_FALSE(updater.nextScheduledCheck().has_value());
}

TEST_F(SoftwareUpdaterTest, TheNextAutomaticCheckCountsFromTheLastCheck)
{
    publish(server, releasesFeed, { { u"100"_s, u"1.0"_s, u"/r.tar.gz"_s, "payload" } });
    SoftwareUpdater updater(bundle(), options());
    check(updater);
    const QDateTime last = *updater.lastUpdateCheckDate();
    updater.start();
    ASSERT_TRUE(updater.nextScheduledCheck().has_value());
    EXPECT_NEAR(double(last.msecsTo(*updater.nextScheduledCheck())), 86400.0 * 1000, 5000);

    // A new interval applies to the running schedule and still counts from the last check: 3600
    // seconds puts the next one an hour after that check, not an hour after this call.
    updater.setUpdateCheckInterval(3600);
    EXPECT_NEAR(double(last.msecsTo(*updater.nextScheduledCheck())), 3600.0 * 1000, 5000);

    // An interval below the allowed minimum waits the minimum.
    UpdaterOptions guarded = options();
    guarded.minimumCheckInterval = 3600;
    // This updater has made no check itself. It takes the date stored by the first one from the
    // shared settings, which is why its schedule can be measured from the same moment.
    SoftwareUpdater careful(bundle(), guarded);
    careful.setUpdateCheckInterval(1);
    careful.start();
    EXPECT_NEAR(double(last.msecsTo(*careful.nextScheduledCheck())), 3600.0 * 1000, 5000);
}

TEST_F(SoftwareUpdaterTest, SettingsAreStoredAndAnnouncedOnlyWhenChanged)
{
    SoftwareUpdater updater(bundle(), options());
    // The settings are empty here, so these are the defaults: daily checks, with no automatic
    // download and no system profile.
    EXPECT_TRUE(updater.automaticallyChecksForUpdates());
    EXPECT_EQ(updater.updateCheckInterval(), 86400);
    EXPECT_FALSE(updater.automaticallyDownloadsUpdates());
    EXPECT_FALSE(updater.sendsSystemProfile());

    QSignalSpy interval(&updater, &SoftwareUpdater::updateCheckIntervalChanged);
    QSignalSpy profile(&updater, &SoftwareUpdater::sendsSystemProfileChanged);
    updater.setUpdateCheckInterval(604800);
    // The same value a second time sends no signal, which is why the count below is 1.
    updater.setUpdateCheckInterval(604800);
    updater.setSendsSystemProfile(true);
    EXPECT_EQ(interval.count(), 1);
    EXPECT_EQ(profile.count(), 1);

    // A second updater on the same settings sees the values, so they were stored and not merely
    // held by the first one.
    SoftwareUpdater later(bundle(), options());
    EXPECT_EQ(later.updateCheckInterval(), 604800);
    EXPECT_TRUE(later.sendsSystemProfile());

    // A stored value that is no interval reads as the default.
    QSettings().setValue(SoftwareUpdater::checkIntervalKey, u"soon"_s);
    // This updater returned 604800 a moment ago. That it now gives the default shows that the
    // setting is read on each call and not remembered from construction.
    EXPECT_EQ(later.updateCheckInterval(), 86400);
}

// The delegate

class SoftwareUpdaterDelegateTest : public ::testing::Test
{
protected:
    // This fixture has no server, since its tests look only at settings, log lines and address
    // strings.
    static void SetUpTestSuite() { useTemporarySettings(); }
    void SetUp() override { QSettings().clear(); }
};

TEST_F(SoftwareUpdaterDelegateTest, TheUpdateChannelRegistersTheBetaDefault)
{
    struct Case
    {
        QString channel;
        bool registered;
    };
    // Only the exact text "betas" registers true; another letter case, the singular and an empty
    // channel register false. The repeated last case leaves true registered, which the part after
    // the loop relies on.
    for (const Case& test : { Case { u"betas"_s, true }, Case { u"Betas"_s, false },
             Case { u"beta"_s, false }, Case { QString(), false }, Case { u"betas"_s, true } }) {
        PlainLogCapture log;
        SoftwareUpdaterDelegate delegate(bundleWithChannel(test.channel));
        EXPECT_EQ(IncludeBetas::registeredDefault(), test.registered) << test.channel.toStdString();
        // The cleared settings hold no choice of the user, so the registered default shows
        // through.
        EXPECT_EQ(IncludeBetas::includeBetaReleases(), test.registered);
        const QString line = test.registered ? u"Registering IncludeBetas as true"_s
                                             : u"Registering IncludeBetas as false"_s;
        // The whole list is compared, so building a delegate has to log this one line and no other
        // in the default category.
        EXPECT_EQ(log.lines(), QStringList { line }) << test.channel.toStdString();
    }

    // Without a channel nothing is registered (the last registration stays) and nothing is logged.
    PlainLogCapture log;
    SoftwareUpdaterDelegate delegate(bundleWithChannel(std::nullopt));
    EXPECT_EQ(IncludeBetas::registeredDefault(), true);
    EXPECT_TRUE(log.lines().isEmpty());

    // A stored choice wins over the registered default.
    IncludeBetas::setIncludeBetaReleases(false);
    EXPECT_FALSE(IncludeBetas::includeBetaReleases());
}

TEST_F(SoftwareUpdaterDelegateTest, BetaReleasesRewriteTheReleasePathOfTheFeed)
{
    struct Case
    {
        QString feed;
        QString expected;
    };
    // The second address shows that every occurrence is replaced and that the query stays as it
    // is. In the unchanged ones the pattern is incomplete: it needs the bundle's identifier, then
    // "releases" in lower case, then a closing slash.
    const Case cases[] = {
        { u"https://updates.example.org/org.rollkeep.Rollkeep/releases/appcast.xml"_s,
            u"https://updates.example.org/org.rollkeep.Rollkeep/betas/appcast.xml"_s },
        { u"https://example.org/a/org.rollkeep.Rollkeep/releases/x/org.rollkeep.Rollkeep/releases/feed?v=1"_s,
            u"https://example.org/a/org.rollkeep.Rollkeep/betas/x/org.rollkeep.Rollkeep/betas/feed?v=1"_s },
        // No release path: unchanged.
        { u"https://example.org/appcast.xml"_s, u"https://example.org/appcast.xml"_s },
        { u"https://example.org/org.rollkeep.Rollkeep/releases"_s,
            u"https://example.org/org.rollkeep.Rollkeep/releases"_s },
        { u"https://example.org/other.App/releases/appcast.xml"_s,
            u"https://example.org/other.App/releases/appcast.xml"_s },
        // Other letter case: unchanged.
        { u"https://example.org/org.rollkeep.Rollkeep/Releases/appcast.xml"_s,
            u"https://example.org/org.rollkeep.Rollkeep/Releases/appcast.xml"_s },
    };
    IncludeBetas::setIncludeBetaReleases(true);
    // The delegate expects the updater that asks. One with an empty bundle will do, because the
    // addresses compared below can come only from the bundle given to each delegate.
    SoftwareUpdater asking(BundleInfo {}, UpdaterOptions {});
    for (const Case& test : cases) {
        BundleInfo bundle = bundleWithChannel(std::nullopt);
        bundle.feedURL = test.feed;
        EXPECT_EQ(SoftwareUpdaterDelegate(bundle).feedURLString(asking), test.expected)
            << test.feed.toStdString();
    }

    BundleInfo bundle = bundleWithChannel(std::nullopt);
    bundle.feedURL = cases[0].feed;
    // Each of these two bundles lacks one part the rewriting needs. The answer is then no address
    // at all, unlike the unchanged address returned when the pattern is not found.
    BundleInfo anonymous = bundle;
    anonymous.identifier.reset();
    BundleInfo feedless = bundle;
    feedless.feedURL.reset();
    EXPECT_FALSE(SoftwareUpdaterDelegate(anonymous).feedURLString(asking).has_value());
    EXPECT_FALSE(SoftwareUpdaterDelegate(feedless).feedURLString(asking).has_value());

    IncludeBetas::setIncludeBetaReleases(false);
    // With betas off the delegate gives no address even for a complete bundle, and the updater
    // stays on the feed of its own bundle.
    EXPECT_FALSE(SoftwareUpdaterDelegate(bundle).feedURLString(asking).has_value());
}

TEST_F(SoftwareUpdaterDelegateTest, EveryBetaFlagObserverFollowsAChange)
{
    IncludeBetas first;
    IncludeBetas second;
    QSignalSpy firstChanges(&first, &IncludeBetas::includeBetaReleasesChanged);
    QSignalSpy secondChanges(&second, &IncludeBetas::includeBetaReleasesChanged);
    // Read first so that the call below is a real change whichever value the flag starts with.
    const bool before = IncludeBetas::includeBetaReleases();

    IncludeBetas::setIncludeBetaReleases(!before);
    // Setting the value it already has must stay silent, so each observer counts one change
    // although the setter ran twice.
    IncludeBetas::setIncludeBetaReleases(!before);
    EXPECT_EQ(firstChanges.count(), 1);
    EXPECT_EQ(secondChanges.count(), 1);
    EXPECT_EQ(secondChanges.first().first().toBool(), !before);
    EXPECT_EQ(QSettings().value(IncludeBetas::includeBetaReleasesKey).toBool(), !before);

    // A stored value that is not a Boolean reads as the default.
    QSettings().setValue(IncludeBetas::includeBetaReleasesKey, u"maybe"_s);
    // The registered default may have been left by an earlier test, so the flag is compared with
    // whatever is registered now; with nothing registered, false is expected.
    EXPECT_EQ(IncludeBetas::includeBetaReleases(), IncludeBetas::registeredDefault().value_or(false));
}
