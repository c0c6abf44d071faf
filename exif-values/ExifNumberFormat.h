#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <type_traits>

// How the exposure values are written and read as numbers. They are shown in
// the user's current locale (QLocale()), but read back, and stored in coded
// documents, in one locale-independent decimal form with "." as the decimal
// point, so that a German "2,8" never silently becomes 28 or 2.
class ExifNumberFormat
{
public:
    enum class Grouping { locale, none };

    // The value in the current locale's number format: its decimal and
    // grouping separators, at most six fraction digits, no trailing zeros
    // (50.0 is "50", 18.5 is "18.5" in English and "18,5" in German).
    static QString display(double value, Grouping grouping = Grouping::locale);

    // The locale-independent decimal form: "." as decimal point, no grouping,
    // no exponent, whole numbers without a fraction part, and as many digits
    // as it takes to read back the same number.
    static QString coded(double value);

    // Reads the whole text as a number in the locale-independent decimal
    // form: an optional sign, digits with at most one ".", nothing else (no
    // blanks, no grouping, no exponent). Anything else is no number.
    static std::optional<double> parseCoded(QStringView text);

    // The text without the characters at either end for which strip() is
    // true; characters inside the text stay. Works on whole code points, so a
    // character outside the Basic Multilingual Plane is tested as one.
    static QStringView trimmed(QStringView text, bool (*strip)(char32_t));
    // What surrounds a number typed with its unit: letters of any script
    // (with their combining marks), blanks and line breaks.
    static bool isLetterOrBlank(char32_t c);

    // Film speed: an integer without grouping separator (3200 is "3200").
    template <typename T>
    requires std::is_integral_v<T>
    static QString isoSpeed(T value) { return isoSpeedText(qint64(value)); }

    // Exposure compensation: the sign is always shown except for zero
    // ("+1", "-0.5", "0").
    template <typename T>
    requires std::is_arithmetic_v<T>
    static QString exposureCompensation(T value) { return exposureCompensationText(double(value)); }

private:
    static QString isoSpeedText(qint64 value);
    static QString exposureCompensationText(double value);
};
