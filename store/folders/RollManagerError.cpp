/*
 * Builds the user-facing text of the roll manager's errors: each factory composes a finished
 * sentence, with paths cut down and quoted by one helper, and hands it with its kind to the
 * constructor, which only stores them.
 */
#include "RollManagerError.h"

#include "StoredPath.h"

namespace {

QString quoted(const QString& path)
{
    return QStringLiteral("\u201C%1\u201D").arg(StoredPath::lastPathComponent(path));
}

} // namespace

RollManagerError::RollManagerError(Kind kind, QString message, std::optional<QString> recoverySuggestion)
    : m_kind(kind), m_message(std::move(message)), m_recoverySuggestion(std::move(recoverySuggestion))
{
}

RollManagerError RollManagerError::unsavedRoll(qsizetype imageCount)
{
    // Only a count of exactly 1 takes the singular; 0 gives "0 images" and 3 gives "3 images".
    const QString images = imageCount == 1 ? QStringLiteral("1 image") : QStringLiteral("%1 images").arg(imageCount);
    return RollManagerError(Kind::unsavedRoll,
                            QStringLiteral("%1 could not be added because their roll has not been saved yet.").arg(images),
                            QStringLiteral("Select a roll of the library and add the images again."));
}

RollManagerError RollManagerError::itemUnavailable(const QString& path)
{
    return RollManagerError(Kind::itemUnavailable,
                            QStringLiteral("The file %1 couldn\u2019t be opened because there is no such file.")
                                .arg(quoted(path)));
}

RollManagerError RollManagerError::partialImport(const QStringList& stored, const QString& failed,
                                                 const QStringList& skipped, const RollkeepError& cause)
{
    // Keeps the order of the list given; the callers below check for an empty list first, as it
    // would leave a gap in the sentence.
    const auto names = [](const QStringList& folders) {
        QStringList quotedNames;
        for (const QString& folder : folders)
            quotedNames << quoted(folder);
        return quotedNames.join(QStringLiteral(", "));
    };
    // Both values go in through one arg() call, so a "%2" inside a folder's name stays as text;
    // chained calls would replace it.
    QString message = QStringLiteral("The folder %1 could not be imported: %2").arg(quoted(failed), cause.description());
    if (stored.isEmpty())
        message += QStringLiteral(" No folder was imported.");
    else
        message += QStringLiteral(" Rolls were created for %1.").arg(names(stored));
    if (!skipped.isEmpty())
        message += QStringLiteral(" Not imported: %1.").arg(names(skipped));
    // The cause survives only as its description and suggestion, not its type.
    return RollManagerError(Kind::partialImport, message, cause.recoverySuggestion());
}
