/*
 * Runs the tag header generator as a separate Python process on small catalogues and checks its
 * exit code, its error output and the headers it leaves. generate() writes the rows to a data
 * file, waits for the process and hands back what came of it. One test reads the headers made from
 * a valid catalogue. The parameterised suite puts a bad row after a good one and expects the whole
 * run to be refused.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

using namespace Qt::Literals::StringLiterals;

namespace {

struct GeneratorRun {
    // Stays -1 until a run has filled it in, so an unused result does not look like success.
    int exitCode = -1;
    QString errors;
    QString headerDir;
};

class TagGenerator : public testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so no header from an earlier test can be
    // found here.
    QTemporaryDir folder;

    // Runs the build's generator on `rows` (lines of the data file).
    GeneratorRun generate(const QByteArray& rows)
    {
        const QString data = folder.filePath(u"catalogue.tsv"_s);
        QFile file(data);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("# a comment line\n\n" + rows);
        // Closing flushes the rows to disk before the other process reads them.
        file.close();

        GeneratorRun run;
        run.headerDir = folder.filePath(u"headers"_s);
        QProcess process;
        process.start(QString::fromUtf8(ROLLKEEP_PYTHON),
            { QString::fromUtf8(ROLLKEEP_TAG_GENERATOR), data, u"--namespaces"_s, u"Extra"_s, u"EXIF"_s,
                u"XMP"_s, u"--headers"_s, run.headerDir });
        // EXPECT rather than ASSERT, because ASSERT can only be used in a function returning void.
        EXPECT_TRUE(process.waitForFinished(30000));
        run.exitCode = process.exitCode();
        run.errors = QString::fromUtf8(process.readAllStandardError());
        return run;
    }
};

TEST_F(TagGenerator, WritesOneHeaderPerNamespace)
{
    const GeneratorRun run = generate("EXIF\tIPTCNAA\tEXIF:IPTC-NAA\tuint32\n"
                                      "EXIF\tExposureMode\tEXIF:ExposureMode\tExposureMode\n"
                                      "XMP\tDate\tXMP:Date\tdate[]\n"
                                      "Extra\tSourceFile\tSourceFile\tlocation\n");
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.errors);
    const QDir headers(run.headerDir);
    for (const QString& name : { u"ExtraTagConstants.h"_s, u"EXIFTagConstants.h"_s, u"XMPTagConstants.h"_s,
             u"TagCatalogue.h"_s })
        EXPECT_TRUE(headers.exists(name)) << qPrintable(name);

    QFile exif(headers.filePath(u"EXIFTagConstants.h"_s));
    ASSERT_TRUE(exif.open(QIODevice::ReadOnly));
    const QByteArray code = exif.readAll();
    EXPECT_TRUE(code.contains("namespace EXIF {"));
    // The member drops the hyphen, which C++ allows in no identifier, while the key keeps it.
    EXPECT_TRUE(code.contains("inline constexpr ::ExifTag<::quint32> IPTCNAA{u\"EXIF:IPTC-NAA\"};"));
    // A member named like its type still names the type from the global scope.
    EXPECT_TRUE(code.contains("inline constexpr ::ExifTag<::ExposureMode> ExposureMode{u\"EXIF:ExposureMode\"};"));
}

struct BadRow {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // or underscores.
    const char* name;
    QByteArray rows;
    const char* message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in BadRow's namespace;
// without it a failure prints the struct's raw bytes.
void PrintTo(const BadRow& row, std::ostream* out)
{
    *out << row.name;
}

class TagGeneratorRefuses : public TagGenerator, public testing::WithParamInterface<BadRow> {};

TEST_P(TagGeneratorRefuses, BadRow)
{
    const BadRow& bad = GetParam();
    const GeneratorRun run = generate("EXIF\tMake\tEXIF:Make\ttext\n" + bad.rows);
    EXPECT_NE(run.exitCode, 0);
    EXPECT_TRUE(run.errors.contains(QString::fromUtf8(bad.message))) << qPrintable(run.errors);
    // The line is named, so the row can be found.
    EXPECT_TRUE(run.errors.contains(u"catalogue.tsv:4"_s)) << qPrintable(run.errors);
    // Even the good EXIF row must leave no header behind when another row is refused.
    EXPECT_FALSE(QDir(run.headerDir).exists(u"EXIFTagConstants.h"_s));
}

INSTANTIATE_TEST_SUITE_P(Rows, TagGeneratorRefuses,
    testing::Values(
        BadRow { "memberWithHyphen", "EXIF\tIPTC-NAA\tEXIF:IPTC-NAA\tuint32\n", "is not an identifier" },
        BadRow { "memberStartingWithDigit", "EXIF\t2Make\tEXIF:2Make\ttext\n", "is not an identifier" },
        BadRow { "memberIsKeyword", "XMP\tdelete\tXMP:delete\ttext\n", "is not an identifier" },
        BadRow { "duplicateKey", "EXIF\tMake2\tEXIF:Make\ttext\n", "duplicate key" },
        BadRow { "duplicateMember", "EXIF\tMake\tEXIF:Maker\ttext\n", "duplicate member" },
        BadRow { "twoColons", "XMP\tRating\tXMP:xmp:Rating\tdouble\n", "more than one colon" },
        BadRow { "unknownType", "XMP\tRating\tXMP:Rating\tfloat\n", "unknown value type" },
        BadRow { "listOfEnumeration", "XMP\tModes\tXMP:Modes\tExposureMode[]\n", "unknown value type" },
        BadRow { "unknownNamespace", "QuickTime\tTitle\tQuickTime:Title\ttext\n", "unknown namespace" },
        BadRow { "keyOfOtherGroup", "XMP\tModel\tEXIF:Model\ttext\n", "is not in the group" },
        BadRow { "keyWithQuote", "XMP\tModel\tXMP:Mo\"del\ttext\n", "may not hold" },
        BadRow { "missingField", "XMP\tModel\tXMP:Model\n", "expected 4" }),
    [](const testing::TestParamInfo<BadRow>& row) { return std::string(row.param.name); });

} // namespace
