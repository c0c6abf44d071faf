/*
 * Turns a list of metadata write errors into the texts of one alert. of() walks the errors once
 * and collects descriptions, shortened replies and whole replies side by side, then joins each
 * collection with blank lines.
 */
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

// The first lines of a reply, and how many more there are.
QString shortened(const QString& said, bool& cut)
{
    const QStringList lines = said.split(u'\n');
    // Eight lines or fewer stay as they are. Of eleven, the first eight are kept and the note says
    // 3 more. The flag is only ever set, so one cut reply marks the whole alert.
    if (lines.size() <= ErrorAlertContent::linesShown)
        return said;
    cut = true;
    const qsizetype more = lines.size() - ErrorAlertContent::linesShown;
    return lines.first(ErrorAlertContent::linesShown).join(u'\n') + u'\n'
        + (more == 1 ? u"… and 1 more line, under Show Details"_s
                     : u"… and %1 more lines, under Show Details"_s.arg(more));
}

} // namespace

ErrorAlertContent ErrorAlertContent::of(const QList<MetadataWriteError>& errors)
{
    if (errors.isEmpty())
        return {};
    ErrorAlertContent content;
    content.title = errors.first().title();
    QStringList paragraphs;
    QStringList below;
    QStringList whole;
    bool cut = false;
    for (const MetadataWriteError& error : errors) {
        // The first error's title stands only while every later one matches it.
        if (error.title() != content.title)
            content.title = u"Several Problems"_s;
        paragraphs.append(lead(error) + error.description());
        const QString said = error.recoverySuggestion().value_or(QString());
        if (said.isEmpty())
            continue;
        // One error's reply stands alone; several are each led by their roll.
        const QString heading = errors.size() == 1 || error.rollName().isEmpty() ? QString() : lead(error).trimmed() + u'\n';
        below.append(heading + shortened(said, cut));
        // Whole replies are gathered even when uncut, because a later error may still call for the
        // details.
        whole.append(heading + said);
    }
    content.text = paragraphs.join(u"\n\n"_s);
    content.informativeText = below.join(u"\n\n"_s);
    if (cut)
        content.detailedText = whole.join(u"\n\n"_s);
    return content;
}
