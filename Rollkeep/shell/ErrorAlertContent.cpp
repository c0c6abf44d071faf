#include "ErrorAlertContent.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace {

// "“Roll 1”: " before what befell that roll; nothing for other errors.
QString lead(const MetadataWriteError& error)
{
    if (error.rollName().isEmpty())
        return {};
    return u"\u201C"_s + error.rollName() + u"\u201D: "_s;
}

} // namespace

ErrorAlertContent ErrorAlertContent::of(const QList<MetadataWriteError>& errors)
{
    if (errors.isEmpty())
        return {};
    if (errors.size() == 1) {
        const MetadataWriteError& error = errors.first();
        return {error.title(), lead(error) + error.description(), error.recoverySuggestion().value_or(QString())};
    }
    ErrorAlertContent content;
    content.title = errors.first().title();
    QStringList paragraphs;
    QStringList below;
    for (const MetadataWriteError& error : errors) {
        if (error.title() != content.title)
            content.title = u"Several Problems"_s;
        paragraphs.append(lead(error) + error.description());
        const QString said = error.recoverySuggestion().value_or(QString());
        if (!said.isEmpty())
            below.append(error.rollName().isEmpty() ? said : lead(error).trimmed() + u'\n' + said);
    }
    content.text = paragraphs.join(u"\n\n"_s);
    content.informativeText = below.join(u"\n\n"_s);
    return content;
}
