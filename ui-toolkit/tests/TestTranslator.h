#pragma once

#include <QHash>
#include <QTranslator>

// A translator for the application's string table made from a few pairs, so
// a test can tell a translated text from one shown as written.
class TestTranslator : public QTranslator {
public:
    explicit TestTranslator(QHash<QString, QString> pairs) : m_pairs(std::move(pairs)) {}

    bool isEmpty() const override { return false; }
    QString translate(const char* context, const char* sourceText, const char*, int) const override
    {
        if (qstrcmp(context, "Localizable") != 0)
            return {};
        return m_pairs.value(QString::fromUtf8(sourceText));
    }

private:
    QHash<QString, QString> m_pairs;
};
