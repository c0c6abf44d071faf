/*
 * Checks, on text alone, the steps around an exiftool process that serves numbered commands.
 * ExiftoolCommand builds an argument list and, for image writes, the list of files to be written;
 * ExiftoolReplyReader takes the reply line by line and sorts it into kept text, progress, status
 * and file problems until its own ready marker. Its verdict then compares the outcome with the
 * files asked for and returns an error, or nothing on success. FileError turns a problem line into
 * a status, message, file and cause. Configuration, program search and error texts are checked
 * separately.
 */
#include "ExifToolError.h"
#include "ExiftoolArgumentError.h"
#include "ExiftoolCommand.h"
#include "ExiftoolConfig.h"
#include "ExiftoolError.h"
#include "ExiftoolLocator.h"
#include "ExiftoolReplyReader.h"
#include "FileError.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <utility>
#include <vector>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// Feeds the lines in order to a fresh reader and returns it for inspection. With the default
// number 1, a reply is complete only if it holds "{ready1}". The arguments are those of the
// command, from which the reader can recognise file paths.
ExiftoolReplyReader readAll(const QStringList& lines, bool includeLines, qint64 number = 1,
                            const QStringList& arguments = {})
{
    ExiftoolReplyReader reader(number, includeLines, arguments);
    for (const QString& line : lines)
        reader.readLine(line);
    return reader;
}

// `count` files, as a command that must write them lists them.
QStringList files(qsizetype count)
{
    QStringList list;
    for (qsizetype i = 0; i < count; ++i)
        list.append(u"/scans/%1.jpg"_s.arg(i));
    return list;
}

} // namespace

TEST(ExiftoolProgressLine, MatchesWholeLineWithGreedyPath)
{
    // The path itself holds "[1]" and "[2]", so the counter must be taken from the last bracket at
    // the end of the line: 12 of 40.
    const auto progress = ExiftoolProgressLine::parse(u"======== /scans/roll [1] a b/img [2].tif [12/40]"_s);
    ASSERT_TRUE(progress);
    EXPECT_EQ(progress->file, u"/scans/roll [1] a b/img [2].tif"_s);
    EXPECT_EQ(progress->position, 12);
    EXPECT_EQ(progress->count, 40);
}

TEST(ExiftoolProgressLine, RejectsMalformedLines)
{
    // In turn: no space before the bracket, a letter in the position, text after the bracket,
    // seven equals signs instead of eight, and a position too large for 64 bits.
    for (const QString& line : {u"======== /a.jpg[1/2]"_s, u"======== /a.jpg [1a/2]"_s,
                                u"======== /a.jpg [1/2] more"_s, u"======= /a.jpg [1/2]"_s,
                                u"======== /a.jpg [99999999999999999999/2]"_s}) {
        EXPECT_FALSE(ExiftoolProgressLine::parse(line)) << qPrintable(line);
    }
}

TEST(FileError, SplitsAtLastSeparatorAndNeedsExactStatus)
{
    // The message holds " - " too. Splitting at the last one leaves "Bad - very bad" as message
    // and "/a b/c.jpg" as file; splitting at the first would put half the message into the path.
    const auto problem = FileError::parse(u"Warning: Bad - very bad - /a b/c.jpg"_s);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->status(), FileError::Status::warning);
    EXPECT_EQ(problem->message(), u"Bad - very bad"_s);
    EXPECT_EQ(problem->file(), u"/a b/c.jpg"_s);

    // The status word is matched by case and from the very start of the line, so ordinary output
    // that merely resembles a problem is not taken for one.
    EXPECT_FALSE(FileError::parse(u"error: x - /a.jpg"_s));
    EXPECT_FALSE(FileError::parse(u" Error: x - /a.jpg"_s));
    EXPECT_FALSE(FileError::parse(u"WARNING: x - /a.jpg"_s));
    EXPECT_FALSE(FileError::statusFromText(u"error"_s));
    EXPECT_EQ(FileError::statusFromText(u"Error"_s), FileError::Status::error);
}

TEST(FileError, DescriptionShowsPlainPath)
{
    const FileError problem(FileError::Status::warning, u"Odd tag"_s, u"/my scans/roll 1/a.tif"_s);
    // The status is written in lower case here, unlike in exiftool's own lines, and the spaces in
    // the path are not escaped.
    EXPECT_EQ(problem.description(), u"warning: Odd tag - /my scans/roll 1/a.tif"_s);
}

// The lines exiftool 12 prints for the failures a user can mend, as read
// from real runs: a folder made immutable, a missing file, text named .jpg,
// an empty and a cut-off JPEG.
TEST(FileError, CausesOfRealErrorLines)
{
    using Cause = FileError::Cause;
    // The cause is read from the message's wording. The copy names in the first two lines are
    // short, so the folder is blamed and not a length. "Error creating filesystem" guards against
    // matching on the bare beginning "Error creating file".
    const std::vector<std::pair<QString, Cause>> lines{
        {u"Error: Error creating file: /r/ro/a.jpg_exiftool_tmp - /r/ro/a.jpg"_s, Cause::folderNotWritable},
        {u"Error: Error creating temporary file: /r/ro/a.jpg_exiftool_tmp - /r/ro/a.jpg"_s, Cause::folderNotWritable},
        {u"Error: File not found - /r/gone.jpg"_s, Cause::fileMissing},
        {u"Error: Not a valid JPG (looks more like a TXT) - /r/bad.jpg"_s, Cause::unreadableImage},
        {u"Error: Not a valid TIFF (looks more like a TXT) - /r/bad.tif"_s, Cause::unreadableImage},
        {u"Error: Format error in file - /r/empty.jpg"_s, Cause::unreadableImage},
        {u"Error: Corrupted JPEG image - /r/cut.jpg"_s, Cause::unreadableImage},
        {u"Error: Temporary file already exists: /r/a.jpg_exiftool_tmp - /r/a.jpg"_s, Cause::other},
        {u"Error: Error creating filesystem - /r/a.jpg"_s, Cause::other},
        {u"Error: Changed by another program while exiftool wrote it, so it was left as it is - /r/a.jpg"_s,
         Cause::changedMeanwhile},
        // A warning never fails on its own account.
        {u"Warning: File not found - /r/gone.jpg"_s, Cause::other},
    };
    for (const auto& [line, cause] : lines) {
        const std::optional<FileError> error = FileError::parse(line);
        ASSERT_TRUE(error) << line.toStdString();
        EXPECT_EQ(error->cause(), cause) << line.toStdString();
    }
    // An error built from its parts, not parsed from a line, gets its cause the same way.
    EXPECT_EQ(FileError(FileError::Status::error, u"Error renaming temporary file"_s, u"/r/a.jpg"_s).cause(),
              Cause::other);
}

// exiftool names the copy it could not make; over 255 bytes, that name is
// the cause, not the folder. The longest name the scan may have follows from
// how much longer the copy's name is.
TEST(FileError, ACopyNameOverTheLimitIsANameTooLong)
{
    using Cause = FileError::Cause;
    // One scan name with the expected cause; longest has no value when the length is not to blame.
    struct Case {
        QString name;
        Cause cause;
        std::optional<qsizetype> longest;
    };
    // The limit counts bytes while QString counts UTF-16 units, so a two-byte letter is needed to
    // tell the two measures apart.
    const QString e = QString(1, QChar(0xE9)); // "é", two bytes in UTF-8
    // The copy's name adds "_exiftool_tmp", 13 bytes, so the longest scan name is 255 - 13 = 242
    // bytes. The fourth case has 127 characters, which with 13 more would seem to fit, but 123 * 2
    // + 4 = 250 bytes do not. The fifth has 204 bytes and fits with 217.
    const std::vector<Case> cases{
        {QString(246, u'a') + u".jpg"_s, Cause::nameTooLong, 242},   // 250 + 13 bytes
        {QString(242, u'a') + u".jpg"_s, Cause::nameTooLong, 242},   // 246 + 13 = 259
        {QString(238, u'a') + u".jpg"_s, Cause::folderNotWritable, std::nullopt}, // 242 + 13 = 255: fits
        {e.repeated(123) + u".jpg"_s, Cause::nameTooLong, 242},       // 127 letters, 250 bytes
        {e.repeated(100) + u".jpg"_s, Cause::folderNotWritable, std::nullopt},
    };
    for (const Case& test : cases) {
        // The folder part is not counted: the limit applies to the last path component alone.
        const QString scan = u"/r/scans/"_s + test.name;
        // QString::arg replaces both %1 marks, so the copy's path and the scan's path share the
        // same name.
        for (const QString& line : {u"Error: Error creating file: %1_exiftool_tmp - %1"_s.arg(scan),
                                    u"Error: Error creating temporary file: %1_exiftool_tmp - %1"_s.arg(scan)}) {
            const std::optional<FileError> error = FileError::parse(line);
            ASSERT_TRUE(error) << line.toStdString();
            EXPECT_EQ(error->cause(), test.cause) << line.toStdString();
            EXPECT_EQ(error->longestWritableName(), test.longest) << line.toStdString();
        }
    }
}

// A copy whose whole path passes the kernel's limit in a folder that may
// be written: the path's length is the cause, with short names.
TEST(FileError, ACopyPathOverTheLimitIsAPathTooLong)
{
    using Cause = FileError::Cause;
    // Builds an ASCII path of exactly the given number of bytes from folders of 200 letters. For
    // 4085, twenty folders bring "/r" to 2 + 20 * 201 = 4022; a slash, 58 letters and ".jpg" add
    // the other 63. Each component stays far below 255 bytes, so the name limit cannot be the
    // cause.
    const auto scanOf = [](qsizetype bytes) {
        QString path = u"/r"_s;
        while (path.size() + 201 < bytes - 10)
            path += u'/' + QString(200, u'd');
        return path + u'/' + QString(bytes - path.size() - 5, u'f') + u".jpg"_s;
    };
    // longest is the longest scan path whose copy still fits, and has no value when the path is
    // not too long.
    struct Case {
        qsizetype bytes;
        Cause cause;
        std::optional<qsizetype> longest;
    };
    // The copy adds "_exiftool_tmp", 13 bytes.
    for (const Case& test : {Case{4085, Cause::pathTooLong, 4082}, Case{4083, Cause::pathTooLong, 4082},
                             Case{4082, Cause::folderNotWritable, std::nullopt}}) {
        // Linux allows 4096 bytes for a path with its closing zero, so 4095 are usable and 4095 -
        // 13 = 4082 is the longest scan path. 4083 is the first to fail, and 4082 falls back to
        // blaming the folder.
        const QString scan = scanOf(test.bytes);
        // Guards the helper: a path one byte off would test the wrong side of the limit.
        ASSERT_EQ(scan.size(), test.bytes);
        const std::optional<FileError> error
            = FileError::parse(u"Error: Error creating file: %1_exiftool_tmp - %1"_s.arg(scan));
        ASSERT_TRUE(error);
        EXPECT_EQ(error->cause(), test.cause) << test.bytes;
        EXPECT_EQ(error->longestWritablePath(), test.longest) << test.bytes;
        // The two limits are reported apart, so a path that is too long must not suggest
        // shortening the name.
        EXPECT_EQ(error->longestWritableName(), std::nullopt);
    }
}

TEST(ExifToolError, DescriptionAndParseErrors)
{
    const ExifToolError error(2, "first\nError: Broken - /x.jpg\nWarning: Odd - /y.jpg");
    // The description keeps the whole message, including "first", which is no problem line and
    // which parseErrors passes over.
    EXPECT_EQ(error.description(), u"Exit Status 2 with error first\nError: Broken - /x.jpg\nWarning: Odd - /y.jpg"_s);
    const QList<FileError> parsed = error.parseErrors();
    ASSERT_EQ(parsed.size(), 2);
    EXPECT_EQ(parsed[0], FileError(FileError::Status::error, u"Broken"_s, u"/x.jpg"_s));
    EXPECT_EQ(parsed[1], FileError(FileError::Status::warning, u"Odd"_s, u"/y.jpg"_s));

    // An empty message leaves the trailing space in place.
    EXPECT_EQ(ExifToolError(0, "").description(), u"Exit Status 0 with error "_s);
    EXPECT_TRUE(ExifToolError(1, "nothing here").parseErrors().isEmpty());
    // Invalid UTF-8 is replaced rather than dropped.
    EXPECT_EQ(ExifToolError(1, "a\xff").message(), u"a\uFFFD"_s);
}

TEST(ExiftoolReplyReader, KeptLinesAreTrimmedAndJoinedByMode)
{
    // Trimming must also take the no-break space, which is Unicode white space but not ASCII. The
    // status and ready lines steer the reader and stay out of the reply.
    const QStringList lines = {u"  \u00A0first\t "_s, u"second"_s, u"status0"_s, u"{ready1}"_s};
    const auto withLines = readAll(lines, true);
    EXPECT_TRUE(withLines.isReady());
    EXPECT_EQ(withLines.reply(), QByteArray("first\nsecond\n"));
    // No value means success: status 0, no file problems, and no list of written files to compare
    // with.
    EXPECT_FALSE(withLines.verdict(std::nullopt, false));

    // Without the line mode nothing separates the lines, so a caller that needs the line breaks
    // must ask for them.
    EXPECT_EQ(readAll(lines, false).reply(), QByteArray("firstsecond"));
}

TEST(ExiftoolReplyReader, StatusLines)
{
    // The kept text becomes the error's message, so an explanation without a file name still
    // reaches the caller.
    const auto failed = readAll({u"Nothing to do."_s, u"status1"_s, u"{ready1}"_s}, false);
    const auto error = failed.verdict(std::nullopt, false);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 1);
    EXPECT_EQ(error->message(), u"Nothing to do."_s);
    EXPECT_TRUE(error->fileErrors().isEmpty());

    // A status line that is no number keeps the earlier status and is not reply text.
    const auto odd = readAll({u"status2"_s, u"statusX"_s, u"status 3"_s, u"{ready1}"_s}, true);
    // The space in "status 3" makes it no number either, so the 2 from the first line stands.
    EXPECT_EQ(odd.status(), 2);
    EXPECT_TRUE(odd.reply().isEmpty());
}

TEST(ExiftoolReplyReader, WarningAloneFailsTheCommand)
{
    const auto reader = readAll({u"Warning: Odd thing - /a b/c.jpg"_s, u"status0"_s, u"{ready1}"_s}, false);
    const auto error = reader.verdict(std::nullopt, false);
    ASSERT_TRUE(error);
    // The status remains the 0 that exiftool gave, so a caller can't tell this failure from the
    // number and has to look at the file errors.
    EXPECT_EQ(error->status(), 0);
    ASSERT_EQ(error->fileErrors().size(), 1);
    EXPECT_EQ(error->fileErrors()[0], FileError(FileError::Status::warning, u"Odd thing"_s, u"/a b/c.jpg"_s));
}

TEST(ExiftoolReplyReader, OtherCommandsReadyMarkerIsReplyText)
{
    ExiftoolReplyReader reader(3, true);
    // Taking any ready marker as the end would close command 3 on a marker that belongs to command
    // 2.
    EXPECT_EQ(reader.readLine(u"{ready2}"_s), ExiftoolReplyReader::LineKind::kept);
    EXPECT_FALSE(reader.isReady());
    EXPECT_EQ(reader.readLine(u"{ready3}"_s), ExiftoolReplyReader::LineKind::ready);
    EXPECT_EQ(reader.reply(), QByteArray("{ready2}\n"));
}

TEST(ExiftoolReplyReader, ProgressLinesAreNotReplyText)
{
    ExiftoolReplyReader reader(1, true);
    EXPECT_EQ(reader.readLine(u"======== /roll 1/img 3.tif [3/5]"_s), ExiftoolReplyReader::LineKind::progress);
    // The latest progress is kept apart from the reply for the caller to ask for.
    ASSERT_TRUE(reader.lastProgress());
    EXPECT_EQ(reader.lastProgress()->file, u"/roll 1/img 3.tif"_s);
    EXPECT_EQ(reader.lastProgress()->position, 3);
    // Too large for 64 bits: plain reply text.
    EXPECT_EQ(reader.readLine(u"======== /a.jpg [99999999999999999999/5]"_s), ExiftoolReplyReader::LineKind::kept);
    // The reply holds the overflowing line alone, which also shows that the valid progress line
    // before it left nothing behind.
    EXPECT_EQ(reader.reply(), QByteArray("======== /a.jpg [99999999999999999999/5]\n"));
}

TEST(ExiftoolReplyReader, PassedPathWithSeparatorNamesTheFile)
{
    // Both the folder and the name hold " - ", so splitting at the last one would give "b.jpg" as
    // the file. Since the path is among the command's arguments, the reader can match it whole.
    const QString path = u"/scans/Roll 1 - Portra/a - b.jpg"_s;
    const auto reader = readAll({u"Error: Not a valid JPG - "_s + path, u"status1"_s, u"{ready1}"_s}, false, 1,
                                {u"-EXIF:Make=X"_s, path});
    ASSERT_EQ(reader.fileErrors().size(), 1);
    EXPECT_EQ(reader.fileErrors()[0].file(), path);
    EXPECT_EQ(reader.fileErrors()[0].message(), u"Not a valid JPG"_s);
}

TEST(ExiftoolReplyReader, SilentFailuresOfAWrite)
{
    // writtenFiles is how many files the command was asked to write; fails says whether a verdict
    // is expected.
    struct Case {
        const char* name;
        QStringList lines;
        qsizetype writtenFiles;
        bool fails;
    };
    // Created copies count as written, unchanged files don't: 0 of 2 fails. One update for two
    // files fails as well. In the last case no file was asked for, so the summary line about
    // errors has to be enough by itself.
    const QList<Case> cases = {
        {"all updated", {u"    2 image files updated"_s}, 2, false},
        {"copies created", {u"    1 image files created"_s}, 1, false},
        {"unknown tags leave files unchanged", {u"    0 image files updated"_s, u"    2 image files unchanged"_s}, 2, true},
        {"no object for a file", {u"No SourceFile '/a.jpg' in imported JSON database"_s, u"    1 image files updated"_s}, 2, true},
        {"exchange file missing", {u"Error opening JSON file '/x.json'"_s}, 1, true},
        {"errors in the summary", {u"    1 files weren't updated due to errors"_s}, 0, true},
    };
    for (const Case& c : cases) {
        QStringList lines = c.lines;
        // Every case ends with status 0, so a failure can come only from the lines or the count,
        // not from exiftool's status.
        lines << u"status0"_s << u"{ready1}"_s;
        const auto reader = readAll(lines, true);
        EXPECT_EQ(reader.verdict(files(c.writtenFiles), false).has_value(), c.fails) << c.name;
    }

    const auto missing = readAll({u"Error opening JSON file '/tmp/x y.json'"_s, u"status0"_s, u"{ready1}"_s}, true);
    // The file named is the exchange file and not an image; the quotes around it are removed and
    // its space is kept.
    ASSERT_EQ(missing.fileErrors().size(), 1);
    EXPECT_EQ(missing.fileErrors()[0].file(), u"/tmp/x y.json"_s);
    const auto error = missing.verdict(files(1), false);
    ASSERT_TRUE(error);
    // No line reports an update, so the count written is 0, against the one file asked for.
    EXPECT_TRUE(error->message().contains(u"wrote 0 of 1"_s)) << qPrintable(error->message());
}

TEST(ExiftoolReplyReader, ShortWriteNamesEveryFileNotWritten)
{
    // Four files are asked for, but the progress lines below count to 3 and reach only a.jpg and
    // "b - c.jpg". x.jpg and d.jpg therefore never started, and a.jpg is the one that was written.
    const QStringList asked = {u"/scans/a.jpg"_s, u"/scans/x.jpg"_s, u"/scans/b - c.jpg"_s, u"/scans/d.jpg"_s};
    const QStringList arguments = QStringList{u"-json=/t/Roll_1.json"_s, u"-progress"_s} + asked;
    const auto reader = readAll({u"======== /scans/a.jpg [1/3]"_s, u"======== /scans/b - c.jpg [2/3]"_s,
                                 u"Error: Not a valid JPG - /scans/b - c.jpg"_s, u"    1 directories scanned"_s,
                                 u"    1 image files updated"_s, u"    1 files weren't updated due to errors"_s,
                                 u"status1"_s, u"{ready1}"_s},
                                true, 1, arguments);
    const auto error = reader.verdict(asked, false);
    ASSERT_TRUE(error);
    // The 1 comes from the updated line and the 4 from the list asked for, not from the 3 in the
    // progress lines.
    EXPECT_TRUE(error->message().contains(u"exiftool wrote 1 of 4 image files."_s)) << qPrintable(error->message());
    // The file with its own problem line keeps it; the two exiftool never
    // started are named after it.
    ASSERT_EQ(error->fileErrors().size(), 3);
    EXPECT_EQ(error->fileErrors()[0].file(), u"/scans/b - c.jpg"_s);
    EXPECT_EQ(error->fileErrors()[0].message(), u"Not a valid JPG"_s);
    // Added entries follow the order of the list asked for, x.jpg before d.jpg, and their own
    // cause sets them apart from files that exiftool tried and failed to write.
    EXPECT_EQ(error->fileErrors()[1], FileError(FileError::Status::error, u"exiftool did not write it"_s, u"/scans/x.jpg"_s,
                                                        FileError::Cause::notStarted));
    EXPECT_EQ(error->fileErrors()[2].file(), u"/scans/d.jpg"_s);

    // Without progress lines there is nothing to tell the files apart by:
    // the count alone is reported.
    const auto quiet = readAll({u"    1 image files updated"_s, u"status0"_s, u"{ready1}"_s}, true, 1,
                               QStringList{u"-json=/t/Roll_1.json"_s} + asked);
    const auto counted = quiet.verdict(asked, false);
    ASSERT_TRUE(counted);
    // Naming all four would be wrong, because one of them was written and nothing says which.
    EXPECT_TRUE(counted->fileErrors().isEmpty());
}

TEST(ExiftoolReplyReader, ProblemLinesWithoutErrorPrefixNameTheirFile)
{
    // Here the path stands after "to" or between quotes. The second path holds an apostrophe, so
    // the closing quote must be found by the text that follows it; stopping at the first one would
    // give "/scans/it".
    const auto reader = readAll({u"Error renaming temporary file to /scans/a b.jpg"_s,
                                 u"No SourceFile '/scans/it's.jpg' in imported JSON database"_s,
                                 u"status1"_s, u"{ready1}"_s},
                                true);
    ASSERT_EQ(reader.fileErrors().size(), 2);
    EXPECT_EQ(reader.fileErrors()[0].file(), u"/scans/a b.jpg"_s);
    EXPECT_EQ(reader.fileErrors()[1].file(), u"/scans/it's.jpg"_s);
    // Problem lines are recorded as file errors and not repeated in the reply.
    EXPECT_TRUE(reader.reply().isEmpty());
}

TEST(ExiftoolReplyReader, EndBeforeReadyMarkerFails)
{
    const auto reader = readAll({u"partial"_s}, true);
    EXPECT_FALSE(reader.isReady());
    // The true says that the output has ended. No status line was read, so the status is still 0,
    // and the missing ready marker is what makes this a failure.
    const auto error = reader.verdict(std::nullopt, true);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->status(), 0);
    // Text read before the end leads the message, as it may hold the reason.
    EXPECT_TRUE(error->message().startsWith(u"partial\n"_s));
}

TEST(ExiftoolCommand, BuildsArgumentListsWithAbsolutePaths)
{
    const QString cwd = QDir::currentPath();
    // Made absolute, "-dash.jpg" no longer starts with a dash and can't be taken for an option;
    // "/a/./b.jpg" loses its "./". Tag names get their dash here, so callers pass them without
    // one.
    const ExiftoolCommand read = ExiftoolCommand::read({u"EXIF:Make"_s}, {u"-dash.jpg"_s, u"/a/./b.jpg"_s});
    EXPECT_EQ(read.arguments, (QStringList{u"-groupNames"_s, u"-json"_s, u"-ignoreMinorErrors"_s, u"-n"_s,
                                           cwd + u"/-dash.jpg"_s, u"/a/b.jpg"_s, u"-EXIF:Make"_s}));
    // A read has no files to count, which is the empty value the verdict takes as its first
    // argument.
    EXPECT_FALSE(read.writtenFiles);

    const ExiftoolCommand roll = ExiftoolCommand::writeImages(u"/t/Roll_1.json"_s, {u"/s/1.tif"_s, u"/s/2.tif"_s, u"/s/3.tif"_s}, true);
    EXPECT_EQ(roll.arguments, (QStringList{u"-f"_s, u"-EXIF:UniqueCameraModel-="_s, u"-json=/t/Roll_1.json"_s,
                                           u"-struct"_s, u"-ignoreMinorErrors"_s,
                                           u"-progress"_s, u"--printConv"_s, u"-overwrite_original"_s,
                                           u"/s/1.tif"_s, u"/s/2.tif"_s, u"/s/3.tif"_s}));
    // The command carries the images without its options, ready for the verdict to compare with
    // the reply.
    EXPECT_EQ(roll.writtenFiles, (QStringList{u"/s/1.tif"_s, u"/s/2.tif"_s, u"/s/3.tif"_s}));

    const ExiftoolCommand copy = ExiftoolCommand::writeImages(u"/t/r.json"_s, {u"/s/1.tif"_s}, false, u"/out"_s);
    // Seven options come first; the eighth place holds -o with the folder where the roll above has
    // -overwrite_original, so the source images are left alone.
    EXPECT_EQ(copy.arguments.mid(7), (QStringList{u"-o"_s, u"/out"_s, u"/s/1.tif"_s}));

    EXPECT_EQ(ExiftoolCommand::writeFromJson(u"/j.json"_s, {u"/a.jpg"_s}, false).arguments,
              (QStringList{u"-json=/j.json"_s, u"-struct"_s, u"-ignoreMinorErrors"_s, u"/a.jpg"_s}));
    // In exiftool's name pattern, %d is the image's folder and %f its name without suffix, so
    // /a.jpg gets its data in /a.xmp.
    EXPECT_EQ(ExiftoolCommand::writeXmp(u"/j.json"_s, {u"/a.jpg"_s}).arguments,
              (QStringList{u"-json=/j.json"_s, u"-srcfile"_s, u"%d%f.xmp"_s, u"/a.jpg"_s}));
    EXPECT_EQ(ExiftoolCommand::stop().arguments, (QStringList{u"-stay_open"_s, u"False"_s}));
}

TEST(ExiftoolCommand, RefusesArgumentsExiftoolWouldMisread)
{
    // A running exiftool reads its arguments one per line, so this name would break in two and the
    // second half would act as an option that changes tags.
    EXPECT_THROW(ExiftoolCommand::writeImages(u"/j.json"_s, {u"/s/evil\n-all=.jpg"_s}, true), ExiftoolArgumentError);
    EXPECT_THROW(ExiftoolCommand::read({}, {u""_s}), ExiftoolArgumentError);
    EXPECT_THROW(ExiftoolCommand::read({u"EXIF:Make\n-all="_s}, {u"/a.jpg"_s}), ExiftoolArgumentError);
    // An equals sign would turn reading a tag into writing it.
    EXPECT_THROW(ExiftoolCommand::read({u"EXIF:Make=X"_s}, {u"/a.jpg"_s}), ExiftoolArgumentError);
    EXPECT_THROW(ExiftoolCommand::validate({u"-a"_s, u""_s}), ExiftoolArgumentError);
    EXPECT_THROW(ExiftoolCommand::validate({u"a\rb"_s}), ExiftoolArgumentError);
    // Group prefixes, hyphens, underscores and digits belong to ordinary tag names, so the check
    // must let them pass.
    EXPECT_NO_THROW(ExiftoolCommand::read({u"XMP-dc:Title"_s, u"File_Name2"_s}, {u"/a.jpg"_s}));
    // "-o" is a file name pattern to exiftool, with no escape for "%".
    EXPECT_THROW(ExiftoolCommand::writeImages(u"/j.json"_s, {u"/s/a.jpg"_s}, false, u"/s/100%done/.copies"_s),
                 ExiftoolArgumentError);
    // A width between the percent sign and the letter still makes it a pattern code, so looking
    // for %d or %f alone would not catch it.
    EXPECT_THROW(ExiftoolCommand::writeImages(u"/j.json"_s, {u"/s/a.jpg"_s}, false, u"/s/%-2.3f/x"_s),
                 ExiftoolArgumentError);
    // A percent sign followed by a space starts no code and stays usable.
    EXPECT_NO_THROW(ExiftoolCommand::writeImages(u"/j.json"_s, {u"/s/a.jpg"_s}, false, u"/s/50% off/x"_s));

    EXPECT_EQ(ExiftoolCommand::refusal(u"/scans/a\nb.jpg"_s), u"its name holds a line break"_s);
    EXPECT_EQ(ExiftoolCommand::refusal(u"/scans/a\rb.jpg"_s), u"its name holds a carriage return"_s);
    // No value means the path is accepted. Spaces, quotes and a dollar sign have no special
    // meaning in a line of arguments.
    EXPECT_EQ(ExiftoolCommand::refusal(u"/scans/-a b'\"$(c).jpg"_s), std::nullopt);
    try {
        ExiftoolCommand::fileArgument(u"/scans/bad\nname.jpg"_s);
        // Reached only when nothing was thrown; without it the test would pass silently.
        FAIL() << "a line break was accepted";
    } catch (const ExiftoolArgumentError& error) {
        // The path is given as it is, with its line break, so the user can find the file.
        EXPECT_TRUE(error.description().contains(u"/scans/bad\nname.jpg"_s));
    }
}

TEST(ExiftoolConfig, ArgumentsByKind)
{
    EXPECT_EQ(ExiftoolConfig::none().arguments(), QStringList());
    EXPECT_EQ(ExiftoolConfig::path(u"my.config"_s).arguments(), (QStringList{u"-config"_s, u"my.config"_s}));
    // A configuration given as a URL yields the same two arguments as one given as a path.
    EXPECT_EQ(ExiftoolConfig::url(u"/etc/x.config"_s).arguments(), (QStringList{u"-config"_s, u"/etc/x.config"_s}));

    const QStringList standard = ExiftoolConfig::standard().arguments();
    ASSERT_EQ(standard.size(), 2);
    // The second argument must be a file that can really be opened, with the tag definition in it.
    QFile file(standard[1]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.readAll().contains("MetadataEditingSoftware"));
}

TEST(ExiftoolError, DescriptionsAndReasons)
{
    const auto notFound = ExiftoolError::exiftoolNotFound(u"/opt/none/exiftool"_s);
    EXPECT_EQ(notFound.localizedDescription(), u"Exiftool could not be launched"_s);
    EXPECT_EQ(notFound.failureReason(), u"exiftool not found at /opt/none/exiftool"_s);
    EXPECT_TRUE(notFound.description().contains(u"/opt/none/exiftool"_s));

    const auto normal = ExiftoolError::responseNotZero(1, QProcess::NormalExit, u""_s);
    EXPECT_EQ(normal.localizedDescription(), u"exiftool exited normally"_s);
    // The reason is what exiftool wrote to standard error, here empty, with no text put in its
    // place.
    EXPECT_EQ(normal.failureReason(), u""_s);
    // The wording follows the exit status, not the code 9, and standard error may be absent.
    EXPECT_EQ(ExiftoolError::responseNotZero(9, QProcess::CrashExit, std::nullopt).localizedDescription(),
              u"exiftool exited with uncaught signal"_s);
    EXPECT_EQ(ExiftoolError::notRunning().failureReason(), u"Exiftool is not currently running"_s);
}

TEST(ExiftoolLocator, GivenLocationWinsAndSearchNamesEveryPlace)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString program = dir.filePath(u"exiftool"_s);
    QFile file(program);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("#!/bin/sh\n");
    file.close();

    // Not executable yet: the search passes it by.
    const auto missed = ExiftoolLocator::locate(std::nullopt, u"/nonexistent:relative:"_s + dir.path());
    EXPECT_FALSE(missed.found());
    // Places passed by are still recorded, so a message can tell the user where the program was
    // looked for.
    EXPECT_TRUE(missed.searched.contains(program));
    EXPECT_TRUE(missed.searched.contains(u"/nonexistent/exiftool"_s));
    // A relative entry would depend on the current folder, so the search leaves it out.
    EXPECT_FALSE(missed.searched.contains(u"relative/exiftool"_s));

    file.setPermissions(file.permissions() | QFile::ExeOwner);
    // The execute bit is all that changed, so it alone decides that the same file is now found.
    EXPECT_EQ(ExiftoolLocator::locate(std::nullopt, u"/nonexistent:"_s + dir.path()).location, program);

    // The folder passed along holds a usable program, yet the given location is returned and is
    // the only place listed. A wrong setting thus shows up as such and is not hidden by another
    // copy.
    const auto given = ExiftoolLocator::locate(u"/opt/none/exiftool"_s, dir.path());
    EXPECT_EQ(given.location, u"/opt/none/exiftool"_s);
    EXPECT_EQ(given.searched, QStringList{u"/opt/none/exiftool"_s});
}
