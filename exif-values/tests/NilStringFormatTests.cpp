/*
 * Checks a text style that writes an absent text as an empty one and reads an empty one back as
 * absent; the other texts tried pass through unchanged in both directions, and the JSON form needs
 * a parseStrategy key.
 */
#include "NilStringFormat.h"

#include "ExifDecodingError.h"

#include <gtest/gtest.h>

namespace {

TEST(NilStringFormatTest, AbsentAndEmptyTextsMeet)
{
    const NilStringFormat style = NilStringFormat::nilString();
    EXPECT_EQ(style.format(std::nullopt), QString());
    EXPECT_EQ(style.format(QString()), QString());
    EXPECT_EQ(style.format(QStringLiteral("Portra")), u"Portra");
    EXPECT_EQ(orEmpty(std::nullopt), QString());
    EXPECT_EQ(orEmpty(QStringLiteral("x")), u"x");

    EXPECT_EQ(style.parseStrategy.parse(QString()), std::nullopt);
    // Blanks are not trimmed: a single space counts as text.
    EXPECT_EQ(style.parseStrategy.parse(QStringLiteral(" ")), QStringLiteral(" "));
    for (const QString& text : { QStringLiteral("a"), QStringLiteral(" Ilford HP5 "), QStringLiteral("\n") })
        EXPECT_EQ(style.parseStrategy.parse(style.format(text)), text);
}

TEST(NilStringFormatTest, StylesAreAllEqualAndCodeAsAnEmptyStrategy)
{
    EXPECT_EQ(NilStringFormat(), NilStringFormat::nilString());
    EXPECT_EQ(qHash(NilStringFormat()), qHash(NilStringFormat::nilString()));
    const nlohmann::json json = NilStringFormat();
    EXPECT_EQ(json, nlohmann::json::parse(R"({"parseStrategy": {}})"));
    EXPECT_EQ(json.get<NilStringFormat>(), NilStringFormat());
    // The key must exist, but its content does not matter here: an array serves as well as an
    // object.
    EXPECT_EQ(
        nlohmann::json::parse(R"({"parseStrategy": [1, 2]})").get<NilStringFormat>(), NilStringFormat());
    EXPECT_THROW((void)nlohmann::json::parse("{}").get<NilStringFormat>(), ExifDecodingError);
}

} // namespace
