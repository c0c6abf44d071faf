#pragma once

#include <QString>

// Texts compared as a user reads them: canonically equivalent texts (a
// precomposed "é" and "e" with a combining accent) are equal, and order is
// by Unicode scalar values, not by UTF-16 code units.
struct CanonicalText {
    static bool equal(const QString& left, const QString& right);
    static bool less(const QString& left, const QString& right);
    static size_t hash(const QString& text, size_t seed = 0);
};
