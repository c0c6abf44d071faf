/*
 * Runs the real exiftool from the system path on files in a temporary folder and checks what a
 * single run hands back: a result, an error, a trace line or a decoded value. The callback form
 * mostly goes through the fixture's helper, which turns the one callback into a returned outcome,
 * while the throwing and decoding forms are called directly. A written tag is read back with
 * readTag in a separate process, so the write is not judged by the class under test.
 */
#include "ExifTool.h"
#include "ExiftoolConfigFile.h"
#include "ExiftoolTestSupport.h"

#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using namespace exiftool_test;

namespace {

// GoogleTest builds a new fixture for each test, so every test has its own folder, which
// QTemporaryDir removes afterwards.
class ExifToolRunnerTest : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test goes on with a
    // folder that could not be made.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // Runs the completion form and checks it was called exactly once.
    ExifTool::Outcome run(const ExifTool& tool, const QStringList& arguments)
    {
        int calls = 0;
        std::optional<ExifTool::Outcome> outcome;
        // The lambda writes to locals that are read as soon as execute returns, so the callback
        // has to run before then.
        tool.execute(arguments, [&](const ExifTool::Outcome& result) {
            ++calls;
            outcome = result;
        });
        EXPECT_EQ(calls, 1);
        return *outcome;
    }

    QTemporaryDir m_dir;
};

// The target type for the decoding forms. A document that is no array gives an empty list, and an
// object without a FileName adds an empty string.
struct FileNames {
    QStringList names;
    static FileNames fromJson(const QJsonDocument& document)
    {
        FileNames result;
        for (const QJsonValue& object : document.array())
            result.names.append(object[u"FileName"_s].toString());
        return result;
    }
};

} // namespace

TEST_F(ExifToolRunnerTest, SuccessCarriesStandardOutput)
{
    const ExifTool tool;
    EXPECT_EQ(tool.exiftoolLocation(), systemExiftool);
    const auto outcome = run(tool, {u"-ver"_s});
    const auto* result = std::get_if<ProcessResult>(&outcome);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->terminationStatus, 0);
    // This pins the installed exiftool version, and the line break it prints must survive in both
    // the bytes and the text.
    EXPECT_EQ(result->response, QByteArray("12.57\n"));
    EXPECT_EQ(result->responseString, u"12.57\n"_s);
}

TEST_F(ExifToolRunnerTest, NonZeroExitCarriesStandardError)
{
    const ExifTool tool;
    const QString missing = path(u"missing.jpg"_s);
    const auto outcome = run(tool, {missing});
    const auto* error = std::get_if<ExiftoolError>(&outcome);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->kind(), ExiftoolError::Kind::responseNotZero);
    EXPECT_EQ(error->exitCode(), 1);
    EXPECT_EQ(error->localizedDescription(), u"exiftool exited normally"_s);
    ASSERT_TRUE(error->stdErr());
    EXPECT_TRUE(error->stdErr()->contains(u"File not found - "_s + missing));

    // A failed condition exits 2 and writes nothing to standard error.
    const QString image = path(u"a.jpg"_s);
    makeImage(image);
    const auto silent = run(tool, {u"-if"_s, u"0"_s, image});
    ASSERT_TRUE(std::holds_alternative<ExiftoolError>(silent));
    EXPECT_EQ(std::get<ExiftoolError>(silent).exitCode(), 2);
    // The optional must hold an empty string; an optional without a value would not compare equal.
    EXPECT_EQ(std::get<ExiftoolError>(silent).stdErr(), u""_s);
}

TEST_F(ExifToolRunnerTest, MissingOrUnlaunchableProgramIsReportedOnceWithoutTrace)
{
    const QString notExecutable = writeFile(path(u"plain"_s), "#!/bin/sh\n");
    // The execute bit is set, but 64 bytes of 0x01 are neither a binary nor a script, so the
    // problem shows only when the system is asked to start it.
    const QString notAProgram = writeFile(path(u"garbage"_s), QByteArray(64, '\x01'), true);
    struct Case {
        QString location;
        ExiftoolError::Kind kind;
    };
    for (const Case& c : {Case{path(u"nowhere/exiftool"_s), ExiftoolError::Kind::exiftoolNotFound},
                          Case{notExecutable, ExiftoolError::Kind::exiftoolNotFound},
                          Case{notAProgram, ExiftoolError::Kind::launchFailed}}) {
        int traces = 0;
        const ExifTool tool(c.location, [&traces](const auto&, const auto&) { ++traces; });
        const auto outcome = run(tool, {u"-ver"_s});
        const auto* error = std::get_if<ExiftoolError>(&outcome);
        ASSERT_TRUE(error) << qPrintable(c.location);
        EXPECT_EQ(error->kind(), c.kind) << qPrintable(c.location);
        EXPECT_TRUE(error->description().contains(c.location)) << qPrintable(error->description());
        // A trace belongs to a launch attempt. A location that is absent or not executable is
        // turned down before that point, while the garbage file gets as far as one trace.
        EXPECT_EQ(traces, c.kind == ExiftoolError::Kind::launchFailed ? 1 : 0);
        EXPECT_THROW(tool.execute(QStringList{u"-ver"_s}), ExiftoolError);
    }
}

TEST_F(ExifToolRunnerTest, ConfigurationAndOverwriteFrameTheArguments)
{
    QStringList traced;
    ExifTool tool(std::nullopt, [&traced](const std::optional<QString>& message, const std::optional<QByteArray>& data) {
        EXPECT_FALSE(data);
        traced.append(message.value_or(QString()));
    });
    EXPECT_EQ(tool.processArguments({}), QStringList());

    tool.setConfig(ExiftoolConfig::path(u"my.config"_s));
    tool.setOverwriteOriginal(true);
    // exiftool accepts -config only as the first argument, so it must stand in front of the
    // caller's A and B.
    EXPECT_EQ(tool.processArguments({u"A"_s, u"B"_s}),
              (QStringList{u"-config"_s, u"my.config"_s, u"A"_s, u"B"_s, u"-overwrite_original"_s}));

    // The shipped configuration makes the editing-software tag writable.
    const QString image = path(u"scan 1.jpg"_s);
    makeImage(image);
    tool.setConfig(ExiftoolConfig::standard());
    const ProcessResult result = tool.execute({u"-EXIF:MetadataEditingSoftware=Rollkeep"_s, image});
    EXPECT_TRUE(result.response.contains("1 image files updated"));
    EXPECT_EQ(readTag(image, u"EXIF:MetadataEditingSoftware"_s), u"Rollkeep"_s);
    // Without -overwrite_original, exiftool would keep the old image under this name.
    EXPECT_FALSE(QFile::exists(image + u"_original"_s));
    // Building lists with processArguments above left no trace; the one entry comes from execute.
    ASSERT_EQ(traced.size(), 1);
    // Location and arguments are joined with plain spaces and no quoting, so the space inside
    // "scan 1.jpg" looks like a separator.
    EXPECT_EQ(traced[0], systemExiftool + u" -config "_s + ExiftoolConfigFile::path()
                             + u" -EXIF:MetadataEditingSoftware=Rollkeep "_s + image + u" -overwrite_original"_s);

    tool.setConfig(ExiftoolConfig::none());
    tool.setOverwriteOriginal(false);
    // Only the trace matters here, so the outcome is dropped. With no arguments, the joining space
    // still follows the location.
    run(tool, {});
    EXPECT_EQ(traced.last(), systemExiftool + u' ');
}

TEST_F(ExifToolRunnerTest, OutputThatIsNotUtf8KeepsItsBytes)
{
    const QString image = path(u"a.jpg"_s);
    makeImage(image);
    // 0xE9 opens a multi-byte UTF-8 sequence but a space follows it, and 0xFF and 0xFE occur in no
    // UTF-8 text.
    const QByteArray raw("caf\xe9 \xff\xfe");
    writeFile(path(u"comment.bin"_s), raw);
    const ExifTool tool;
    // The "<=" form takes the tag's value from a file, so the invalid bytes need not pass through
    // a QString argument.
    tool.execute({u"-overwrite_original"_s, u"-Comment<="_s + path(u"comment.bin"_s), image});

    // With -b the value is printed raw and without a line break, so the response can equal the
    // input byte for byte.
    const ProcessResult result = tool.execute({u"-b"_s, u"-Comment"_s, image});
    EXPECT_EQ(result.response, raw);
    EXPECT_FALSE(result.responseString);
}

TEST_F(ExifToolRunnerTest, StandardErrorBeyondAPipeDoesNotBlock)
{
    QStringList missing;
    for (int i = 0; i < 3000; ++i)
        missing.append(path(u"missing-file-number-%1.jpg"_s.arg(i)));
    const ExifTool tool;
    const auto outcome = run(tool, missing);
    const auto* error = std::get_if<ExiftoolError>(&outcome);
    ASSERT_TRUE(error);
    ASSERT_TRUE(error->stdErr());
    // A line holds at least "File not found - " (17 characters) and a name of 25, so 3000 lines
    // pass 126000 characters, more than the 64 KiB a Linux pipe holds by default. A reader that
    // waited for the exit first would hang.
    EXPECT_GT(error->stdErr()->size(), 100000);
    EXPECT_TRUE(error->stdErr()->contains(missing.last()));
}

TEST_F(ExifToolRunnerTest, DecodingForms)
{
    const QString a = path(u"a.jpg"_s);
    const QString b = path(u"b.png"_s);
    makeImage(a);
    makeImage(b);
    const ExifTool tool;
    EXPECT_EQ(tool.executeDecoding<FileNames>({u"-json"_s, u"-FileName"_s, a, b}).names,
              (QStringList{u"a.jpg"_s, u"b.png"_s}));

    int calls = 0;
    // -s3 prints the bare name instead of JSON, so the run itself succeeds and the decoding fails.
    // That exception must arrive through the callback, not leave execute.
    tool.execute<FileNames>({u"-s3"_s, u"-FileName"_s, a},
                            [&calls](const std::variant<FileNames, std::exception_ptr>& outcome) {
                                ++calls;
                                ASSERT_TRUE(std::holds_alternative<std::exception_ptr>(outcome));
                                EXPECT_THROW(std::rethrow_exception(std::get<std::exception_ptr>(outcome)),
                                             ExiftoolJsonError);
                            });
    EXPECT_EQ(calls, 1);
    EXPECT_THROW(tool.executeDecoding<FileNames>({path(u"missing.jpg"_s)}), ExiftoolError);
}
