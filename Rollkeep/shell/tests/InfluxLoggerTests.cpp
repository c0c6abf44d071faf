/*
 * Checks that usage counts leave as InfluxDB line protocol over HTTP, and that trouble in sending
 * them reaches the log and not the user. One loopback server lives for the whole run and answers
 * the process's shared logger, while init gives every test a fresh catalogue. Tests that need a
 * refusing, endless or absent server build their own logger from their own options. Results are
 * read from two sides: the requests a loopback server recorded and the lines a log capture caught.
 * The shared server keeps its requests between tests, so counts are compared with one taken just
 * before sending.
 */
#include "BundleInfo.h"
#include "FilmRollWriter.h"
#include "InfluxClient.h"
#include "InfluxLogger.h"
#include "InfluxPoint.h"
#include "LoopbackHttpServer.h"
#include "PeakMemory.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"
#include "ShellTestCatalogue.h"
#include "StoreLogCapture.h"

#include <QApplication>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTest>

#include <memory>

using namespace Qt::StringLiterals;

namespace {

const QString influxLog = QStringLiteral(ROLLKEEP_BUNDLE_ID ".InfluxLogger");
// Searched for in captured log lines, so it has to be a text that no ordinary message contains by
// chance.
const QString token = u"s3cret-t0ken"_s;
// The /influx prefix comes from the address set in initTestCase. Loggers given an address without
// a path reach /api/v2/write instead.
const QByteArray writePath = "/influx/api/v2/write";

// The tags every point carries, as this build gives them.
QByteArray bundleTags()
{
    // The result starts with a comma so that it can stand directly behind a measurement name, and
    // its order is fixed because bodies are compared byte for byte. With identifier a, version 5
    // and short version 1.2 it is ,bundle_id=a,bundle_version=5,bundle_short_version=1.2. Values
    // go in unescaped, which holds while they contain no space, comma, equals sign or backslash.
    const BundleInfo bundle = BundleInfo::main();
    QByteArray tags = ",bundle_id=" + bundle.identifier->toUtf8();
    if (bundle.version)
        tags += ",bundle_version=" + bundle.version->toUtf8();
    if (bundle.shortVersion)
        tags += ",bundle_short_version=" + bundle.shortVersion->toUtf8();
    return tags;
}

// Runs the event loop while waiting, so network replies can still be delivered on this thread. On
// a timeout the macro records the failure and returns from this helper alone; the caller goes on
// with its next line.
void await(const QFuture<void>& future)
{
    QTRY_VERIFY_WITH_TIMEOUT(future.isFinished(), 30000);
}

// Every line any category wrote while it lived.
QStringList everything(const StoreLogCapture& log, const QStringList& categories)
{
    QStringList all;
    for (const QString& category : categories)
        all << log.lines(category);
    return all;
}

} // namespace

// Qt Test runs the private slots in order of declaration, with init and cleanup around each test
// function and data row. A slot ending in _data supplies the rows of its namesake. Q_OBJECT in a
// .cpp file is why the generated .moc is included at the end.
class InfluxLoggerTests : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        // The process's shared logger reads its server from the environment
        // the first time it is used.
        m_server = std::make_unique<LoopbackHttpServer>();
        m_server->respond(writePath, { 204, {}, {} });
        qputenv("ROLLKEEP_INFLUX_URL", m_server->url(u"/influx/"_s).toString().toUtf8());
        // The space and the ampersand must be percent-encoded in the query; a bare ampersand would
        // end the org parameter early.
        qputenv("ROLLKEEP_INFLUX_ORG", "Film Lab & Co");
        qputenv("ROLLKEEP_INFLUX_TOKEN", token.toUtf8());
    }

    void init()
    {
        // Rows stored by one test would otherwise be added to the counts of the next.
        m_catalogue = std::make_unique<ShellTestCatalogue>();
        qputenv("XDG_RUNTIME_DIR", m_catalogue->folder.filePath(u"runtime"_s).toUtf8());
    }

    void cleanup() { m_catalogue.reset(); }

    // The test fixes the field's value at 7, so every expected line ends in 7i, where the i marks
    // an integer.
    void linesEscapeWhatWouldEndAName_data()
    {
        QTest::addColumn<QString>("measurement");
        QTest::addColumn<QString>("tagKey");
        QTest::addColumn<QString>("tagValue");
        QTest::addColumn<QString>("fieldKey");
        QTest::addColumn<QByteArray>("line");
        QTest::newRow("plain") << u"Database"_s << u"bundle_id"_s << u"org.rollkeep.Rollkeep"_s
                               << u"camera_count"_s
                               << QByteArray("Database,bundle_id=org.rollkeep.Rollkeep camera_count=7i");
        // An unescaped space would end the tag section, and an unescaped comma would begin another
        // tag.
        QTest::newRow("spaces and commas")
            << u"Film Roll,1"_s << u"bundle id"_s << u"a,b c"_s << u"image count"_s
            << QByteArray("Film\\ Roll\\,1,bundle\\ id=a\\,b\\ c image\\ count=7i");
        // In the measurement an equals sign separates nothing and stays as it is; in tag keys, tag
        // values and field keys it would be taken for the end of the key.
        QTest::newRow("equals signs outside the measurement")
            << u"a=b"_s << u"k=1"_s << u"v=2"_s << u"f=3"_s << QByteArray("a=b,k\\=1=v\\=2 f\\=3=7i");
        // A name ending in a single backslash would escape the comma or equals sign behind it, so
        // each backslash is doubled.
        QTest::newRow("backslashes cannot escape the separator")
            << u"m\\"_s << u"k\\"_s << u"v\\"_s << u"f"_s << QByteArray("m\\\\,k\\\\=v\\\\ f=7i");
        // A raw newline ends a point, so it is written as a backslash and the letter n.
        QTest::newRow("a line break cannot start another line")
            << u"m"_s << u"k"_s << u"v\nnext 1"_s << u"f"_s << QByteArray("m,k=v\\nnext\\ 1 f=7i");
        // Non-ASCII letters pass through as UTF-8. The literal is split after \x89 because the c
        // that follows is a hex digit and would be read as part of the escape.
        QTest::newRow("unicode") << u"Pellicule"_s << u"nom"_s << u"Éclair"_s << u"compte"_s
                                 << QByteArray("Pellicule,nom=\xC3\x89"
                                               "clair compte=7i");
    }

    void linesEscapeWhatWouldEndAName()
    {
        QFETCH(QString, measurement);
        QFETCH(QString, tagKey);
        QFETCH(QString, tagValue);
        QFETCH(QString, fieldKey);
        QFETCH(QByteArray, line);
        InfluxPoint point(measurement);
        point.addTag(tagKey, tagValue).addField(fieldKey, 7);
        QCOMPARE(point.lineProtocol(), line);
    }

    void absentTagsAreLeftOutAndFieldsKeepTheirOrder()
    {
        InfluxPoint point(u"Database"_s);
        // A field of 0 is kept, because zero is a count and not an absence. 9,000,000,000 is more
        // than a signed 32-bit integer holds (2,147,483,647), so a narrower field type would show
        // here.
        point.addTag(u"bundle_id"_s, u"id"_s)
            .addTag(u"bundle_version"_s, std::nullopt)
            .addTag(u"bundle_short_version"_s, u""_s)
            .addField(u"camera_count"_s, 0)
            .addField(u"lens_count"_s, -3)
            .addField(u"film_stock_count"_s, 9'000'000'000LL);
        QCOMPARE(point.lineProtocol(),
            QByteArray("Database,bundle_id=id camera_count=0i,lens_count=-3i,film_stock_count=9000000000i"));
    }

    void theCatalogueSizeIsSentAsOneExactRequest()
    {
        // Two cameras, one lens and no film stock give three different counts, so fields that were
        // swapped would show.
        for (const char* make : { "Nikon", "Leica" }) {
            RKCamera camera = RKCamera::new_();
            camera.make = QString::fromLatin1(make);
            m_catalogue->store(camera);
        }
        m_catalogue->store(RKLens::new_());
        StoreLogCapture log;
        const qsizetype before = m_server->requests().size();

        await(InfluxLogger::shared().logDatabase(m_catalogue->activity()));

        QCOMPARE(m_server->requests().size(), before + 1);
        const LoopbackHttpServer::Request request = m_server->requests().last();
        QCOMPARE(request.method, QByteArray("POST"));
        QCOMPARE(request.path(), writePath);
        // Compared in its encoded form, so both the escapes and the order of the parameters count.
        QCOMPARE(request.query(), QByteArray("org=Film%20Lab%20%26%20Co&bucket=Rollkeep&precision=s"));
        QCOMPARE(request.headers.value("authorization"), "Token " + token.toUtf8());
        QCOMPARE(request.headers.value("content-type"), QByteArray("text/plain; charset=utf-8"));
        QVERIFY(!request.headers.contains("content-encoding"));
        QCOMPARE(
            request.body, "Database" + bundleTags() + " camera_count=2i,lens_count=1i,film_stock_count=0i");
        QVERIFY(log.contains(influxLog, u"Successfully logged metrics."_s));
        // The token travels in a header, so Qt's own network category is searched as well as the
        // logger's.
        for (const QString& line : everything(log, { influxLog, u"default"_s, u"qt.network.access"_s }))
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void anEmptyCatalogueSendsZeros()
    {
        const qsizetype before = m_server->requests().size();
        await(InfluxLogger::shared().logDatabase(m_catalogue->activity()));
        QCOMPARE(m_server->requests().size(), before + 1);
        QCOMPARE(m_server->requests().last().body,
            "Database" + bundleTags() + " camera_count=0i,lens_count=0i,film_stock_count=0i");
    }

    void aFailedCountSendsNothing()
    {
        ActivityManager& activity = m_catalogue->activity();
        // Without the table the camera count fails, and no point with just the other two counts
        // may go out. The future still finishes; the failure is one line in the log.
        m_catalogue->queue().write([](Database& database) { database.execute(u"DROP TABLE \"camera\""_s); });
        StoreLogCapture log;
        const qsizetype before = m_server->requests().size();
        await(InfluxLogger::shared().logDatabase(activity));
        QCOMPARE(m_server->requests().size(), before);
        QCOMPARE(log.problems(influxLog).size(), 1);
        QVERIFY(log.problems(influxLog).first().startsWith(u"Failed to log metrics: "_s));
    }

    void aSuccessfulRollWriteSendsItsImageCount()
    {
        // Nothing here calls the logger: the write itself must lead the shared logger to send a
        // point, whose image_count is the roll's four photos.
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        for (int i = 1; i <= 4; ++i)
            m_catalogue->photo(roll, m_catalogue->scan(u"scans/frame-%1.jpg"_s.arg(i)));
        ActivityManager& activity = m_catalogue->activity();
        // Connected before the write starts, so that an early request is not missed.
        QSignalSpy received(m_server.get(), &LoopbackHttpServer::requestReceived);

        activity.writeMetadata(*roll.id);
        QVERIFY(received.wait(60000));
        const LoopbackHttpServer::Request request
            = received.first().first().value<LoopbackHttpServer::Request>();
        QCOMPARE(request.path(), writePath);
        QCOMPARE(request.body, "FilmRoll" + bundleTags() + " image_count=4i");
        // The request can arrive before the roll leaves the writing set, so the leaving is waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(!activity.isWriting(roll.id), 10000);
        QVERIFY(!activity.showError());
    }

    void aFailedRollWriteSendsNothing()
    {
        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        m_catalogue->photo(roll, m_catalogue->scan(u"frame.jpg"_s));
        ActivityManager& activity = m_catalogue->activity();
        m_catalogue->queue().write(
            [](Database& database) { database.execute(u"ALTER TABLE filmProcess RENAME TO filmProcessGone"_s); });
        StoreLogCapture log;
        // The signal comes twice in a run, when the roll enters the writing set and when it
        // leaves. The missing log line proves something only after the second.
        QSignalSpy writing(&activity, &ActivityManager::metadataWritingChanged);

        activity.writeMetadata(*roll.id);
        // The roll leaves the writing set after everything its run does.
        QTRY_VERIFY_WITH_TIMEOUT(writing.count() == 2, 60000);
        QVERIFY(activity.showError());
        QVERIFY(!log.contains(influxLog, u"Logging film roll"_s));
    }

    void anUnreachableServerChangesNothingForTheUser()
    {
        // Listening on a free port and closing again gives a local address that refuses
        // connections, without relying on a fixed port number.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        InfluxClientOptions options;
        // Read before close(), since a server that no longer listens reports port 0.
        options.url = QUrl(u"http://127.0.0.1:%1"_s.arg(closed.serverPort()));
        options.token = token;
        closed.close();
        InfluxLogger logger(options);
        // Having options is enough to count as sending; no connection has been tried yet.
        QVERIFY(logger.isSending());
        StoreLogCapture log;

        const FilmRoll roll = m_catalogue->collection(u"Roll 1"_s);
        m_catalogue->photo(roll, m_catalogue->scan(u"frame.jpg"_s));
        ActivityManager& activity = m_catalogue->activity();
        FilmRollWriter& writer = activity.writer(roll.id);
        QFuture<void> write = writer.writeMetadata(m_catalogue->queue());
        QTRY_VERIFY_WITH_TIMEOUT(write.isFinished(), 60000);

        await(logger.logDatabase(activity));
        await(logger.logFilmRoll(writer));
        const QStringList problems = log.problems(influxLog);
        // One line for each of the two calls above, the database's and the roll's.
        QCOMPARE(problems.size(), 2);
        for (const QString& problem : problems)
            QVERIFY2(problem.startsWith(u"Failed to log metrics: The metrics server could not be reached"_s),
                qPrintable(problem));
        QVERIFY(!activity.showError());
        for (const QString& line : everything(log, { influxLog, u"default"_s }))
            QVERIFY2(!line.contains(token), qPrintable(line));
    }

    void aRefusedWriteIsOnlyLogged()
    {
        LoopbackHttpServer refusing;
        refusing.respond(
            "/api/v2/write", { 401, R"({"code":"unauthorized","message":"unauthorized access"})", {} });
        InfluxClientOptions options;
        options.url = refusing.url();
        options.token = u"wrong"_s;
        InfluxLogger logger(options);
        StoreLogCapture log;
        await(logger.logDatabase(m_catalogue->activity()));
        QCOMPARE(refusing.requests().size(), 1);
        // The log line takes the status and the text of the JSON's message field; the code field
        // is left out.
        QCOMPARE(log.problems(influxLog),
            QStringList { u"Failed to log metrics: The metrics server answered 401: unauthorized access"_s });
    }

    // A metrics server answering with an endless body: the reply is
    // aborted as soon as it passes what a write's answer can be, the log
    // says why, and the process never holds the body.
    void anEndlessReplyIsDroppedAtItsBound()
    {
        LoopbackHttpServer endless;
        endless.respond("/api/v2/write", LoopbackHttpServer::endless());
        InfluxClientOptions options;
        options.url = endless.url();
        options.token = token;
        InfluxLogger logger(options);
        StoreLogCapture log;
        const PeakMemory memory;
        await(logger.logDatabase(m_catalogue->activity()));
        QCOMPARE(log.problems(influxLog),
            QStringList { u"Failed to log metrics: The metrics server answered 200: the reply was dropped: it was "
                          "longer than the 65536 bytes such a reply can have"_s });
        // The client can be done before the server has noticed the closed connection, so the
        // server's record of the run is waited for.
        QTRY_VERIFY_WITH_TIMEOUT(!endless.endlessRuns().isEmpty(), 30000);
        QVERIFY(endless.endlessRuns().first().closedByClient);
        QCOMPARE_LT(endless.endlessRuns().first().bytesSent, LoopbackHttpServer::endlessAllowance);
        QCOMPARE_LT(memory.growth(), LoopbackHttpServer::endlessAllowance);
    }

    void withoutAServerNothingIsSent()
    {
        InfluxLogger logger(std::nullopt);
        QVERIFY(!logger.isSending());
        StoreLogCapture log;
        const qsizetype before = m_server->requests().size();
        QFuture<void> sent = logger.logDatabase(m_catalogue->activity());
        // Checked without await: with no options the future must come back already finished,
        // before the event loop has run.
        QVERIFY(sent.isFinished());
        QCOMPARE(m_server->requests().size(), before);
        QVERIFY(log.lines(influxLog).isEmpty());
    }

    void theTokenGoesOnlyToSafeAddresses_data()
    {
        // The exact log lines expected while the settings are read. An empty list means that an
        // accepted address is taken without a word.
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("sends");
        QTest::addColumn<QStringList>("says");
        const QStringList unsafe {
            u"The metrics server address is neither https nor on this computer; usage metrics are not sent."_s
        };
        QTest::newRow("https") << u"https://metrics.example.org"_s << true << QStringList();
        QTest::newRow("http to this computer") << u"http://127.0.0.1:8086"_s << true << QStringList();
        QTest::newRow("http by name to this computer") << u"http://localhost:8086"_s << true << QStringList();
        QTest::newRow("http elsewhere") << u"http://metrics.example.org:8086"_s << false << unsafe;
        // A bare word parses as a URL without scheme or host, so it is neither https nor local.
        QTest::newRow("not an address") << u"metrics"_s << false << unsafe;
        QTest::newRow("none") << QString() << false
                              << QStringList { u"No metrics server is set; usage metrics are not sent."_s };
    }

    void theTokenGoesOnlyToSafeAddresses()
    {
        QFETCH(QString, address);
        QFETCH(bool, sends);
        QFETCH(QStringList, says);
        // Put back before the first comparison, since a failing QCOMPARE returns at once and would
        // leave this row's address in the environment for later code.
        const QByteArray saved = qgetenv("ROLLKEEP_INFLUX_URL");
        qputenv("ROLLKEEP_INFLUX_URL", address.toUtf8());
        StoreLogCapture log;
        const std::optional<InfluxClientOptions> options = InfluxLogger::optionsFromSettings();
        const InfluxLogger logger(options);
        qputenv("ROLLKEEP_INFLUX_URL", saved);
        QCOMPARE(options.has_value(), sends);
        QCOMPARE(logger.isSending(), sends);
        QCOMPARE(log.lines(influxLog), says);
        if (sends) {
            QCOMPARE(options->token, token);
            QCOMPARE(options->organization, u"Film Lab & Co"_s);
        }
    }

private:
    // Kept for the whole run, since the shared logger goes on using the address it read first.
    std::unique_ptr<LoopbackHttpServer> m_server;
    std::unique_ptr<ShellTestCatalogue> m_catalogue;
};

int main(int argc, char* argv[])
{
    // Declared first and so destroyed last: the folder outlives the application and the tests. The
    // variable and the names are set before QApplication exists, so that settings come from this
    // new folder and not from the user's own.
    QTemporaryDir configFolder;
    qputenv("XDG_CONFIG_HOME", configFolder.path().toUtf8());
    QApplication::setOrganizationName(u"RollkeepTests"_s);
    QApplication::setApplicationName(u"InfluxLoggerTests"_s);
    QApplication application(argc, argv);
    InfluxLoggerTests tests;
    return QTest::qExec(&tests, argc, argv);
}

#include "InfluxLoggerTests.moc"
