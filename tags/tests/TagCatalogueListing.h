#pragma once

#include <QString>
#include <QStringView>

#include <type_traits>
#include <vector>

#include "ExifTag.h"

// One constant of the generated catalogue as the tests see it: what the data
// file declared, and what the compiler made of it.
struct CatalogueEntry {
    QStringView nameSpace;
    QStringView member;
    QStringView declaredType; // the data file's type word
    QStringView key;          // the generated tag's own key
    const void* object;       // the generated constant's address
    QString valueType;        // the C++ value type, spelt in the data file's words
};

template <typename T>
struct ValueTypeWord;
template <typename T>
struct ValueTypeWord<QList<T>> {
    static QString word() { return ValueTypeWord<T>::word() + QStringLiteral("[]"); }
};
#define ROLLKEEP_VALUE_TYPE_WORD(Type, Word) \
    template <> \
    struct ValueTypeWord<Type> { \
        static QString word() { return QStringLiteral(Word); } \
    };
// A file location is a QString too, so it reads as "text" here.
ROLLKEEP_VALUE_TYPE_WORD(QString, "text")
ROLLKEEP_VALUE_TYPE_WORD(double, "double")
ROLLKEEP_VALUE_TYPE_WORD(qint64, "int64")
ROLLKEEP_VALUE_TYPE_WORD(quint8, "uint8")
ROLLKEEP_VALUE_TYPE_WORD(quint16, "uint16")
ROLLKEEP_VALUE_TYPE_WORD(quint32, "uint32")
ROLLKEEP_VALUE_TYPE_WORD(bool, "bool")
ROLLKEEP_VALUE_TYPE_WORD(QDateTime, "date")
ROLLKEEP_VALUE_TYPE_WORD(EmptyValue, "empty")
ROLLKEEP_VALUE_TYPE_WORD(ExposureMode, "ExposureMode")
ROLLKEEP_VALUE_TYPE_WORD(ExposureProgram, "ExposureProgram")
ROLLKEEP_VALUE_TYPE_WORD(FileSource, "FileSource")
ROLLKEEP_VALUE_TYPE_WORD(FlashValues, "FlashValues")
ROLLKEEP_VALUE_TYPE_WORD(LensSpecification, "LensSpecification")
ROLLKEEP_VALUE_TYPE_WORD(LightSource, "LightSource")
ROLLKEEP_VALUE_TYPE_WORD(MeteringMode, "MeteringMode")
ROLLKEEP_VALUE_TYPE_WORD(WhiteBalance, "WhiteBalance")
#undef ROLLKEEP_VALUE_TYPE_WORD

template <typename T>
CatalogueEntry catalogueEntry(QStringView nameSpace, QStringView member, QStringView declaredType, const ExifTag<T>& tag)
{
    return { nameSpace, member, declaredType, tag.nameView(), &tag, ValueTypeWord<T>::word() };
}

// Every constant of the generated catalogue, in the data file's order.
const std::vector<CatalogueEntry>& catalogueListing();
