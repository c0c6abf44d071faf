#pragma once

#include <QLocale>
#include <QString>

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

#include "ExposureParseError.h"

// Failure messages show texts as texts.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

// Sets the process's default locale for the life of a scope, so that display
// texts can be checked in more than one locale.
class ScopedDefaultLocale
{
public:
    explicit ScopedDefaultLocale(const QLocale& locale)
        : m_previous(QLocale())
    {
        QLocale::setDefault(locale);
    }
    ~ScopedDefaultLocale() { QLocale::setDefault(m_previous); }
    ScopedDefaultLocale(const ScopedDefaultLocale&) = delete;
    ScopedDefaultLocale& operator=(const ScopedDefaultLocale&) = delete;

private:
    QLocale m_previous;
};

// A display text expected in an English and in a German locale.
struct LocalizedText
{
    const char16_t* english;
    const char16_t* german;
};

// Runs check() once in en_US and once in de_DE.
template <typename Check> void inEachLocale(Check check)
{
    {
        ScopedDefaultLocale locale(QLocale(QLocale::English, QLocale::UnitedStates));
        SCOPED_TRACE("en_US");
        check();
    }
    {
        ScopedDefaultLocale locale(QLocale(QLocale::German, QLocale::Germany));
        SCOPED_TRACE("de_DE");
        check();
    }
}

// Runs check() in en_US and de_DE, passing the text expected there.
template <typename Check> void inEnglishAndGerman(const LocalizedText& expected, Check check)
{
    bool english = true;
    inEachLocale([&] {
        check(QString::fromUtf16(english ? expected.english : expected.german));
        english = false;
    });
}

// One row of a parse table: the text and either the number it reads as or the
// error it fails with.
struct ParseCase
{
    const char16_t* text;
    std::optional<double> value;
    std::optional<ExposureParseError::Code> error = std::nullopt;
};

// Parsing does not depend on the locale, so every row is checked in both.
template <typename Strategy>
void expectParseTable(const Strategy& strategy, const std::vector<ParseCase>& cases)
{
    inEachLocale([&] {
        for (const ParseCase& row : cases) {
            const QString text = QString::fromUtf16(row.text);
            SCOPED_TRACE(text.toStdString());
            try {
                const double value = strategy.parse(text);
                if (row.value) {
                    EXPECT_DOUBLE_EQ(value, *row.value);
                } else {
                    ADD_FAILURE() << "parsed as " << value;
                }
            } catch (const ExposureParseError& error) {
                if (row.error) {
                    EXPECT_EQ(error.code(), *row.error);
                } else {
                    ADD_FAILURE() << "failed with code " << int(error.code());
                }
            }
        }
    });
}
