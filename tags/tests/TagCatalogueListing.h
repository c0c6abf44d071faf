#pragma once

#include <QString>
#include <QStringView>

#include <type_traits>
#include <span>

#include "ExifTag.h"

// One constant of the generated catalogue as the tests see it: what the data
// file declared, and what the compiler made of it. Constant data throughout,
// so the listing of all constants compiles quickly.
struct CatalogueEntry {
    QStringView nameSpace;
    QStringView member;
    QStringView declaredType; // the data file's type word
    QStringView key;          // the generated tag's own key
    const void* object;       // the generated constant's address
    QStringView valueType;    // the C++ value type, spelt in the data file's words
};

template <typename T>
struct ValueTypeWord;
#define ROLLKEEP_VALUE_TYPE_WORD(Type, Word) \
    template <> \
    struct ValueTypeWord<Type> { \
        static constexpr QStringView word = Word; \
    };
#define ROLLKEEP_VALUE_TYPE_WORDS(Type, Word) \
    ROLLKEEP_VALUE_TYPE_WORD(Type, u##Word) \
    ROLLKEEP_VALUE_TYPE_WORD(QList<Type>, u##Word "[]")
// A file location is a QString too, so it reads as "text" here.
ROLLKEEP_VALUE_TYPE_WORDS(QString, "text")
ROLLKEEP_VALUE_TYPE_WORDS(double, "double")
ROLLKEEP_VALUE_TYPE_WORDS(qint64, "int64")
ROLLKEEP_VALUE_TYPE_WORDS(quint8, "uint8")
ROLLKEEP_VALUE_TYPE_WORDS(quint16, "uint16")
ROLLKEEP_VALUE_TYPE_WORDS(quint32, "uint32")
ROLLKEEP_VALUE_TYPE_WORDS(bool, "bool")
ROLLKEEP_VALUE_TYPE_WORDS(QDateTime, "date")
ROLLKEEP_VALUE_TYPE_WORDS(EmptyValue, "empty")
ROLLKEEP_VALUE_TYPE_WORD(ExposureMode, u"ExposureMode")
ROLLKEEP_VALUE_TYPE_WORD(ExposureProgram, u"ExposureProgram")
ROLLKEEP_VALUE_TYPE_WORD(FileSource, u"FileSource")
ROLLKEEP_VALUE_TYPE_WORD(FlashValues, u"FlashValues")
ROLLKEEP_VALUE_TYPE_WORD(LensSpecification, u"LensSpecification")
ROLLKEEP_VALUE_TYPE_WORD(LightSource, u"LightSource")
ROLLKEEP_VALUE_TYPE_WORD(MeteringMode, u"MeteringMode")
ROLLKEEP_VALUE_TYPE_WORD(WhiteBalance, u"WhiteBalance")
#undef ROLLKEEP_VALUE_TYPE_WORDS
#undef ROLLKEEP_VALUE_TYPE_WORD

template <typename T>
constexpr CatalogueEntry catalogueEntry(
    QStringView nameSpace, QStringView member, QStringView declaredType, const ExifTag<T>& tag)
{
    return { nameSpace, member, declaredType, tag.nameView(), &tag, ValueTypeWord<T>::word };
}

// Every constant of the generated catalogue, in the data file's order.
std::span<const CatalogueEntry> catalogueListing();
