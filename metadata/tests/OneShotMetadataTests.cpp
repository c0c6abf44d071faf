/*
 * Runs MetadataBatchWriter and MetadataReader on small JPEG files, with exiftool doing the real
 * work. A round trip goes from writeJSON through write to a reader that loads the files again.
 * Completions run before the call that takes them returns, so a test can check the variables they
 * set right away.
 */
#include "EXIFTagConstants.h"
#include "ExiftoolError.h"
#include "MetadataBatchWriter.h"
#include "MetadataCodingError.h"
#include "MetadataReader.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Qt::Literals::StringLiterals;

namespace {

class OneShotMetadataTest : public ::testing::Test {
protected:
    QString scan(const QString& name)
    {
        const QString path = folder.filePath(name);
        QImage image(16, 16, QImage::Format_RGB32);
        image.fill(Qt::red);
        EXPECT_TRUE(image.save(path, "JPEG"));
        return path;
    }
    // An unreadable file gives empty bytes, which the JSON parser rejects, so an absent document
    // fails the test.
    QByteArray contents(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir folder;
};

// Turns an outcome into text, so that an error fails the comparison with the success message.
QString text(const MetadataManager::Outcome& outcome)
{
    if (const auto* value = std::get_if<QString>(&outcome))
        return *value;
    return u"error"_s;
}

} // namespace

TEST_F(OneShotMetadataTest, BatchWriterWritesOneObjectOfTagsIntoEveryFile)
{
    const QString a = scan(u"a.jpg"_s);
    const QString b = scan(u"b c.jpg"_s);
    // Make is given twice on purpose: "Canon" comes later and must replace "First".
    MetadataBatchWriter writer({a}, {EXIF::Make.box(u"First"_s), EXIF::Make.box(u"Canon"_s), EXIF::ISO.box(quint16(200))});
    // The second image has no "SourceFile" and adds no path, which leaves two.
    writer.addImages({std::make_shared<ExifImage>(QVariantMap{{u"SourceFile"_s, b}}), std::make_shared<ExifImage>()});
    EXPECT_EQ(writer.urls(), (QStringList{a, b}));

    const QString json = folder.filePath(u"tags.json"_s);
    writer.writeJSON(json);
    const auto document = nlohmann::json::parse(contents(json).toStdString());
    // ISO must be the JSON number 200, not a text.
    EXPECT_EQ(document, (nlohmann::json{{"EXIF:Make", "Canon"}, {"EXIF:ISO", 200}}));

    QStringList traced;
    writer.exiftool().setTrace([&](const std::optional<QString>& message, const std::optional<QByteArray>&) {
        traced.append(message.value_or(QString()));
    });
    QString outcome;
    writer.write(json, [&](const MetadataManager::Outcome& result) { outcome = text(result); });
    EXPECT_EQ(outcome, u"Finished writing images."_s);
    // Both files go through one command, so the trace is called once.
    ASSERT_EQ(traced.size(), 1);
    EXPECT_TRUE(traced[0].endsWith(u" -overwrite_original"_s));

    MetadataReader reader;
    EXPECT_EQ(reader.read({u"EXIF:Make"_s, u"EXIF:ISO"_s}, {a, b}), u"Read 2 new images"_s);
    // This path came in only through addImages, so the tag shows that added images are written
    // too.
    EXPECT_EQ(reader.loadedImages().image(b)->value(EXIF::Make), u"Canon"_s);
    EXPECT_EQ(reader.loadedImages().imageNamed(u"a.jpg"_s)->value(EXIF::ISO), quint16(200));
}

TEST_F(OneShotMetadataTest, BatchWriterRefusesValuesWithoutAJsonForm)
{
    // No tags must still give a document, an empty object.
    MetadataBatchWriter empty({}, {});
    const QString json = folder.filePath(u"empty.json"_s);
    empty.writeJSON(json);
    EXPECT_EQ(nlohmann::json::parse(contents(json).toStdString()), nlohmann::json::object());

    // A date passes through plainValue unchanged and is then refused by the encoder, before a file
    // appears.
    MetadataBatchWriter dated({}, {EXIF::DateTimeOriginal.box(QDateTime::currentDateTimeUtc())});
    const QString never = folder.filePath(u"dated.json"_s);
    EXPECT_THROW(dated.writeJSON(never), MetadataEncodingError);
    EXPECT_FALSE(QFile::exists(never));
}

TEST_F(OneShotMetadataTest, ReaderWritesSidecarsAndReportsFailures)
{
    const QString a = scan(u"frame.jpg"_s);
    MetadataReader reader;
    // Turning verbose off installs an empty trace, which tests as false.
    reader.setVerbose(false);
    EXPECT_FALSE(reader.exiftool().trace());
    EXPECT_EQ(reader.read({}, {a}), u"Read 1 new images"_s);
    // This file is never created; the image holds just its location.
    reader.makeEmptyMetadata({folder.filePath(u"other.tif"_s)});

    const QString json = folder.filePath(u"loaded.json"_s);
    reader.writeJSON(json, true);
    const auto document = nlohmann::json::parse(contents(json).toStdString());
    // One object for the image read and one for the image made empty.
    ASSERT_EQ(document.size(), 2u);
    std::set<std::string> sources;
    for (const auto& object : document)
        sources.insert(object.at("SourceFile").get<std::string>());
    // Read images keep their path text; locations the program set move.
    EXPECT_TRUE(sources.count(a.toStdString()));
    EXPECT_TRUE(sources.count(folder.filePath(u"other.xmp"_s).toStdString()));

    // Points at a program that does not exist, so the next command fails at the start.
    reader.exiftool().setExiftoolLocation(folder.filePath(u"no-exiftool"_s));
    bool failed = false;
    reader.read({}, {a}, [&](const MetadataManager::Outcome& outcome) {
        // Rethrowing is how a completion gets back the type of the error; it is caught again
        // before leaving the lambda.
        try {
            if (const auto* error = std::get_if<std::exception_ptr>(&outcome))
                std::rethrow_exception(*error);
        } catch (const ExiftoolError& error) {
            failed = error.kind() == ExiftoolError::Kind::exiftoolNotFound;
        }
    });
    EXPECT_TRUE(failed);
    // The failed read changes nothing: "frame.jpg" and "other.tif" are still in the table.
    EXPECT_EQ(reader.urls().size(), 2);
}
