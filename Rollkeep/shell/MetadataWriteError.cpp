/*
 * Builds the errors a user is shown and words them. A named constructor stores the kind with its
 * path, message, names or per-file errors, and forFailedWrite() picks the constructor from the
 * exception that was caught. The texts are made only when title(), description() or
 * recoverySuggestion() is called, each choosing by the kind, so what a constructor puts in a
 * member must match what description() reads from it. For a failed exiftool write, description()
 * sorts the per-file errors by cause and hands each group to a helper that writes its sentences.
 */
#include "MetadataWriteError.h"

#include "ExifToolError.h"
#include "ExiftoolError.h"
#include "FileUtilities.h"
#include "PrivateWorkingFolder.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <utility>

using namespace Qt::StringLiterals;

namespace {

// Curly quotation marks set a path or name apart from the sentence around it, even when it holds
// spaces or commas.
QString quoted(const QString& text)
{
    return u"\u201C"_s + text + u"\u201D"_s;
}

// The kind of image a scan's name promises.
QString imageType(const QString& file)
{
    const QString suffix = QFileInfo(file).suffix().toLower();
    if (suffix == u"jpg"_s || suffix == u"jpeg"_s || suffix == u"jpe"_s)
        return u"JPEG"_s;
    if (suffix == u"tif"_s || suffix == u"tiff"_s)
        return u"TIFF"_s;
    // Other suffixes name themselves, so "scan.png" gives PNG. A name without a suffix gives an
    // empty string, which unreadableImages() has to handle.
    return suffix.toUpper();
}

// Picks the files that failed for one cause, in the order the errors came. A file reported twice
// for the same cause is listed once, so the counts in the sentences are counts of files, not of
// errors. A file with two different causes turns up in the list of each.
QStringList filesWith(const QList<FileError>& errors, FileError::Cause cause)
{
    QStringList files;
    for (const FileError& error : errors) {
        if (error.cause() == cause && !files.contains(error.file()))
            files.append(error.file());
    }
    return files;
}

// The files grouped by their folder, folders in the order first met.
QList<std::pair<QString, QStringList>> byFolder(const QStringList& files)
{
    // A list searched from the start, not a map, because a map would sort the folders. The files
    // /a/1.jpg, /b/2.jpg and /a/3.jpg give /a with two files, then /b with one.
    QList<std::pair<QString, QStringList>> folders;
    for (const QString& file : files) {
        const QString folder = QFileInfo(file).absolutePath();
        auto found = std::find_if(folders.begin(), folders.end(), [&](const auto& entry) { return entry.first == folder; });
        if (found == folders.end())
            folders.append({folder, {file}});
        else
            found->second.append(file);
    }
    return folders;
}

// "“name.jpg”" for one file, "3 scans in it" for several.
QString whatInFolder(const QStringList& inFolder)
{
    // The words must fit after "so" and before "could not be written" in the sentences of
    // readOnlyFolders() and fullDisks(). "In it" refers to the folder, which both sentences name
    // first.
    return inFolder.size() == 1 ? quoted(QFileInfo(inFolder.first()).fileName())
                                : u"%1 scans in it"_s.arg(inFolder.size());
}

QString readOnlyFolders(const QStringList& files)
{
    // One sentence per folder: a roll in a read-only folder fails whole.
    QStringList sentences;
    // The folder and the file words go in with one call of arg(), so a "%" in either is left as it
    // is.
    for (const auto& [folder, inFolder] : byFolder(files))
        sentences.append(u"The folder %1 is read-only, so %2 could not be written: make the folder writable, "
                         u"then write the roll again."_s.arg(quoted(folder), whatInFolder(inFolder)));
    return sentences.join(u'\n');
}

// Groups by folder and not by disk, so two folders on the same full disk get a sentence each.
QString fullDisks(const QStringList& files)
{
    QStringList sentences;
    for (const auto& [folder, inFolder] : byFolder(files))
        sentences.append(u"The disk holding the folder %1 is full, so %2 could not be written and stayed as it was: "
                         u"free some space on that disk (a scan is written through a copy of it, which needs room as "
                         u"large as the scan), then write the roll again."_s.arg(quoted(folder), whatInFolder(inFolder)));
    return sentences.join(u'\n');
}

// A name too long to be read whole in an alert, which cannot wrap it: its
// start and its end, the extension with them.
QString elidedName(const QString& name)
{
    constexpr qsizetype head = 32;
    constexpr qsizetype tail = 12;
    // The 4 keeps names that would hardly get shorter whole: 48 units pass unchanged, while 49
    // become 32 + 1 + 12 = 45. Sizes here are UTF-16 units, not bytes or letters.
    if (name.size() <= head + tail + 4)
        return name;
    qsizetype left = head;
    // Index of the first unit kept at the end. In a name of 60 units it is 48, so units 48 to 59
    // stay and 32 to 47 give way to the ellipsis.
    qsizetype right = name.size() - tail;
    // Never between the two halves of a surrogate pair.
    if (name.at(left - 1).isHighSurrogate())
        --left;
    // A low surrogate here has lost its first half to the cut, so it is dropped too. Both
    // adjustments shorten the result, never lengthen it.
    if (name.at(right).isLowSurrogate())
        ++right;
    return name.left(left) + u"…"_s + name.mid(right);
}

// How long a scan's name may be, counted as the user can: in characters
// while the names are plain ASCII (a byte each), in bytes otherwise.
QString namesTooLong(const QList<FileError>& errors)
{
    QStringList files;
    // Starts at the limit and only goes down, so one figure holds for all the files named: the
    // smallest that any of them reported. An error that reports no figure leaves it unchanged.
    qsizetype longest = FileError::nameLimit;
    bool plain = true;
    for (const FileError& error : errors) {
        // Skips repeats as filesWith() does. This function walks the errors itself because it also
        // needs each error's longest writable name, which a list of files would lose.
        if (error.cause() != FileError::Cause::nameTooLong || files.contains(error.file()))
            continue;
        files.append(error.file());
        longest = std::min(longest, error.longestWritableName().value_or(longest));
        const QString name = QFileInfo(error.file()).fileName();
        // Encoded size and UTF-16 size agree only when each letter takes one byte. "é" is one unit
        // but two bytes, so a single such name switches the whole text, for all the files, to
        // bytes.
        plain = plain && QFile::encodeName(name).size() == name.size();
    }
    // An empty result tells writeProblems() that no name was too long.
    if (files.isEmpty())
        return {};
    const QString unit = plain ? u"characters"_s : u"bytes"_s;
    // The extra length of the copy's name is worked out backwards, as the limit less the longest
    // writable name. If the limit were 255 and the longest name 238, the text would say 17.
    // Chained calls of arg() will do here, as only numbers and the fixed unit word go in.
    const QString why = u"exiftool writes each scan through a copy whose name is %1 %2 longer, and a file name may "
                        u"take at most %3 bytes"_s.arg(FileError::nameLimit - longest)
                            .arg(unit)
                            .arg(FileError::nameLimit);
    const QString counting = plain ? QString() : u" (a letter beyond plain ASCII takes two to four bytes)"_s;
    if (files.size() == 1) {
        const QString name = QFileInfo(files.first()).fileName();
        // Measured in the unit the sentence names, so that it can be compared with the limit given
        // beside it.
        const qsizetype length = plain ? name.size() : QFile::encodeName(name).size();
        // One pass of arg(), so that a "%" in the name is never taken for a
        // place to fill.
        return u"The name of %1 in the folder %2 is too long to be written: it has %3 %4, and a scan's name may have "
               u"at most %5%6, since %7. Shorten the name to %5 %4 or fewer, then write the roll again."_s
            .arg(quoted(elidedName(name)), quoted(QFileInfo(files.first()).absolutePath()), QString::number(length),
                 unit, QString::number(longest), counting, why);
    }
    // Only the first file is named, as an example. The limit given is the smallest found, so names
    // shortened to it fit for every file counted here. The values again go in with one pass of
    // arg(), since they include a name and a folder.
    return u"%1 scans have names too long to be written, among them %2 in the folder %3: a scan's name may have at "
           u"most %4 %5%6, since %7. Shorten their names, then write the roll again."_s
        .arg(QString::number(files.size()), quoted(elidedName(QFileInfo(files.first()).fileName())),
             quoted(QFileInfo(files.first()).absolutePath()), QString::number(longest), unit, counting, why);
}

QString missingFiles(const QStringList& files)
{
    if (files.size() == 1)
        return u"The scan %1 is no longer there: choose Film Roll \u203A Refresh Folder to update the roll."_s.arg(
            quoted(files.first()));
    // The count is filled in first and the path last. The other way round, a "%" and digit in the
    // path could be taken for the place of the count. The later helpers that chain arg() keep the
    // same order.
    return u"%1 scans are no longer there, among them %2: choose Film Roll \u203A Refresh Folder to update the "
           u"roll."_s.arg(files.size())
        .arg(quoted(files.first()));
}

// Says which kind of image was expected, judged by the suffix alone, because the content could not
// be read as that kind. For several files the types may differ, so the text speaks of "their type"
// instead.
QString unreadableImages(const QStringList& files)
{
    if (files.size() == 1) {
        const QString type = imageType(files.first());
        // Without a suffix the type is empty, and the sentence then says just "image" instead of
        // leaving a gap before the word.
        const QString image = type.isEmpty() ? u"image"_s : type + u" image"_s;
        return u"%1 is not a readable %2 (it is damaged, or another kind of file): replace it with a good copy or "
               u"remove it from the roll."_s.arg(quoted(files.first()), image);
    }
    return u"%1 scans are not readable images of their type, among them %2: replace them with good copies or "
           u"remove them from the roll."_s.arg(files.size())
        .arg(quoted(files.first()));
}

// Covers scans that are expected to become complete by themselves, so the advice is only to wait
// and write again. scansCutShort() covers those that may also be damaged and so offers a
// replacement as well.
QString scansBeingWritten(const QStringList& files)
{
    if (files.size() == 1)
        return u"The scan %1 is still being written by another program, so it was left as it was: write the roll "
               u"again when it is complete."_s.arg(quoted(files.first()));
    return u"%1 scans are still being written by another program, among them %2, so they were left as they were: "
           u"write the roll again when they are complete."_s.arg(files.size())
        .arg(quoted(files.first()));
}

// Every protected scan is named, up to a point: the user has to find each.
QString protectedScans(const QStringList& files)
{
    if (files.size() == 1)
        return u"The scan %1 is read-only, so Rollkeep left it as it is: make it writable to write it."_s.arg(
            quoted(files.first()));
    // Keeps the alert to a readable height. For 13 files the text lists ten and ends in "and 3
    // more"; for ten or fewer mid() returns them all and nothing is added.
    constexpr qsizetype shown = 10;
    QStringList named;
    for (const QString& file : files.mid(0, shown))
        named.append(quoted(file));
    QString list = named.join(u", "_s);
    if (files.size() > shown)
        list += u" and %1 more"_s.arg(files.size() - shown);
    return u"%1 scans are read-only, so Rollkeep left them as they are: make them writable to write them. They "
           u"are %2."_s.arg(files.size())
        .arg(list);
}

// Nothing here tells a damaged scan from one still being copied, so the text names both
// possibilities and the remedy for each.
QString scansCutShort(const QStringList& files)
{
    if (files.size() == 1)
        return u"The scan %1 ends before its picture does: it is damaged, or still being copied, so it was left as "
               u"it was. Write the roll again when it is complete, or replace it with a good copy."_s.arg(
                   quoted(files.first()));
    return u"%1 scans end before their pictures do, among them %2: they are damaged, or still being copied, so "
           u"they were left as they were. Write the roll again when they are complete, or replace them with good "
           u"copies."_s.arg(files.size())
        .arg(quoted(files.first()));
}

// The first few names, quoted, and how many more there are.
QString namedList(const QStringList& names)
{
    // Callers state the full count themselves, before or after this list, so the reader can see
    // that names were left out.
    constexpr qsizetype shown = 10;
    QStringList listed;
    for (const QString& name : names.mid(0, shown))
        listed.append(quoted(name));
    QString list = listed.join(u", "_s);
    if (names.size() > shown)
        list += u" and %1 more"_s.arg(names.size() - shown);
    return list;
}

// The names come with each byte that is not UTF-8 shown as "\\xNN".
QString scansLeftOutText(const QString& folder, const QStringList& names)
{
    // Explains the escapes to a user who looks for the file under the name shown. It is added to
    // both the singular and the plural text.
    const QString bytes = u"(In the names, \\xe9 and the like stand for bytes that are not UTF-8.)"_s;
    if (names.size() == 1)
        return u"The scan %1 in the folder %2 was left out of the roll: its name is not valid UTF-8, so Rollkeep "
               u"cannot open it. Rename the file, then choose Film Roll \u203A Refresh Folder. %3"_s.arg(
                   quoted(names.first()), quoted(folder), bytes);
    // One call of arg() fills all the places, so a "%" in the folder or in a name cannot draw in a
    // later value. The count has to be turned into text first, as this form takes strings only.
    return u"%1 scans in the folder %2 were left out of the roll: %3. Their names are not valid UTF-8, so Rollkeep "
           u"cannot open them. Rename the files, then choose Film Roll \u203A Refresh Folder. %4"_s.arg(
               QString::number(names.size()), quoted(folder), namedList(names), bytes);
}

QString subfolderScansLeftText(const QString& folder, const QStringList& names)
{
    // The folder is filled in here, and the finished sentence is then passed on as a value. As
    // that happens in a single call of arg(), a "%" in the folder's name is not looked at again.
    const QString rule = u"A roll holds the scans directly in its folder. The values you gave them are kept, and "
                         u"come back if you move the scans into the folder %1."_s.arg(quoted(folder));
    if (names.size() == 1)
        return u"The photo of %1, in a subfolder of the roll's folder, left the roll. %2"_s.arg(quoted(names.first()),
                                                                                              rule);
    return u"%1 photos of scans in subfolders of the roll's folder left the roll: %2. %3"_s.arg(
        QString::number(names.size()), namedList(names), rule);
}

} // namespace

// The private constructor takes no names, so they are set on the new object before it is returned.
// The names stay paths below the folder, so that the user can see which subfolder each scan is in.
MetadataWriteError MetadataWriteError::subfolderScansLeft(QString folder, QStringList names)
{
    MetadataWriteError error(Kind::subfolderScansLeft, std::nullopt, std::move(folder));
    error.m_names = std::move(names);
    return error;
}

// The two parts reach the user by different ways: the file errors become description(), while the
// tool's own message is handed out unchanged by recoverySuggestion(). Either may be lacking;
// without usable file errors description() falls back to a general sentence.
MetadataWriteError MetadataWriteError::exiftoolError(std::optional<QString> message, QList<FileError> fileErrors)
{
    MetadataWriteError error(Kind::exiftoolError, std::move(message));
    error.m_fileErrors = std::move(fileErrors);
    return error;
}

// Carries no message, so recoverySuggestion() is empty and description() alone tells the user what
// to install.
MetadataWriteError MetadataWriteError::exiftoolMissing()
{
    return MetadataWriteError(Kind::exiftoolMissing, std::nullopt);
}

// The reason is stored as the message but shown inside description(), which adds no full stop
// after it.
MetadataWriteError MetadataWriteError::privateFolder(QString folder, QString reason)
{
    return MetadataWriteError(Kind::privateFolder, std::move(reason), std::move(folder));
}

// The message is the whole of description(), so it must read as a complete text by itself.
MetadataWriteError MetadataWriteError::fileImport(QString message)
{
    return MetadataWriteError(Kind::fileImport, std::move(message));
}

// Only the path is kept; the advice is fixed text chosen by the kind. folderUnreadable() works the
// same way but leads to different advice, so callers must tell an absent folder from one that
// cannot be listed.
MetadataWriteError MetadataWriteError::folderMissing(QString folder)
{
    return MetadataWriteError(Kind::folderMissing, std::nullopt, std::move(folder));
}

MetadataWriteError MetadataWriteError::folderUnreadable(QString folder)
{
    return MetadataWriteError(Kind::folderUnreadable, std::nullopt, std::move(folder));
}

// Expects at least one name: description() takes a list of one as the singular case and words any
// other size as a plural.
MetadataWriteError MetadataWriteError::scansLeftOut(QString folder, QStringList names)
{
    MetadataWriteError error(Kind::scansLeftOut, std::nullopt, std::move(folder));
    error.m_names = std::move(names);
    return error;
}

MetadataWriteError MetadataWriteError::catalogueReadOnly(QString catalogue, QString refusing, QString reason)
{
    MetadataWriteError error(Kind::catalogueReadOnly, std::move(reason), std::move(catalogue));
    // The names list is borrowed for a single path here. description() compares it with the
    // catalogue's path to tell whether the file or its folder refuses the write.
    error.m_names = {std::move(refusing)};
    return error;
}

// description() puts the reason after a colon and adds the full stop itself, so the reason should
// come without one.
MetadataWriteError MetadataWriteError::catalogueWrite(QString catalogue, QString reason)
{
    return MetadataWriteError(Kind::catalogueWrite, std::move(reason), std::move(catalogue));
}

MetadataWriteError MetadataWriteError::catalogueGone(QString catalogue)
{
    return MetadataWriteError(Kind::catalogueGone, std::nullopt, std::move(catalogue));
}

// Differs from catalogueGone() in what the user is told of their changes: there they are not
// saved, while here a new, empty catalogue is in use.
MetadataWriteError MetadataWriteError::catalogueMadeAnew(QString catalogue)
{
    return MetadataWriteError(Kind::catalogueMadeAnew, std::nullopt, std::move(catalogue));
}

// The reason lands in the middle of the description, between a colon and a full stop, so it should
// be a phrase without its own full stop.
MetadataWriteError MetadataWriteError::liveUpdatesOff(QString folder, QString reason)
{
    return MetadataWriteError(Kind::liveUpdatesOff, std::move(reason), std::move(folder));
}

MetadataWriteError MetadataWriteError::scansNotStored(QString folder, QStringList scans)
{
    MetadataWriteError error(Kind::scansNotStored, std::nullopt, std::move(folder));
    // Cuts each path to its file name, as the description names the folder once: /rolls/a/01.jpg
    // is kept as 01.jpg.
    for (const QString& scan : scans)
        error.m_names.append(QFileInfo(scan).fileName());
    return error;
}

// description() gives only a general sentence for this kind, so the detail is the one thing that
// tells the user what happened. It comes out through recoverySuggestion().
MetadataWriteError MetadataWriteError::unknown(std::optional<QString> detail)
{
    return MetadataWriteError(Kind::unknown, std::move(detail));
}

// Works on a copy and leaves this error as it was. The roll's id and name do not enter title(),
// description() or recoverySuggestion(); callers read them through the accessors. They do count in
// operator==, so the same error told of two rolls compares unequal.
MetadataWriteError MetadataWriteError::forRoll(qint64 rollID, QString rollName) const
{
    MetadataWriteError error = *this;
    error.m_rollID = rollID;
    error.m_rollName = std::move(rollName);
    return error;
}

// Tries the types with details of their own first and the general ones last. A test for
// RollkeepError placed earlier would also catch the types derived from it, and their file errors,
// kind or path would be lost.
MetadataWriteError MetadataWriteError::forFailedWrite(const std::exception& error)
{
    if (const auto* tool = dynamic_cast<const ExifToolError*>(&error))
        return exiftoolError(tool->message(), tool->fileErrors());
    // Not the class tested above: the two names differ only in the case of one letter. The one
    // above brings a message and per-file errors, this one a kind.
    if (const auto* launch = dynamic_cast<const ExiftoolError*>(&error)) {
        // Only a missing program gets its own kind, with advice to install it. Other failures keep
        // their description as the detail of an unknown error.
        if (launch->kind() == ExiftoolError::Kind::exiftoolNotFound)
            return exiftoolMissing();
        return unknown(launch->description());
    }
    if (const auto* access = dynamic_cast<const FileAccessError*>(&error)) {
        // The folder itself, or a file in it (an exchange file, a lock).
        const QString folder = PrivateWorkingFolder::location();
        if (access->path() == folder)
            return privateFolder(folder, access->reason());
        // The slash keeps a neighbour with a longer name out: for the folder /x/work, the path
        // /x/work/lock matches but /x/work2/lock does not. As the description names only the
        // folder, the file's name is put in front of the reason.
        if (access->path().startsWith(folder + u'/'))
            return privateFolder(folder, quoted(QFileInfo(access->path()).fileName()) + u": "_s + access->reason());
        // A path outside the private folder says nothing about that folder, so it must not lead to
        // advice on it.
        return unknown(access->description());
    }
    if (const auto* other = dynamic_cast<const RollkeepError*>(&error))
        return unknown(other->description());
    // Last resort for exceptions from the standard library or elsewhere; what() is read as UTF-8.
    return unknown(QString::fromUtf8(error.what()));
}

QString MetadataWriteError::title() const
{
    // There is no default label, so a compiler that checks switches over enums can point out a new
    // kind that was not given a title.
    switch (m_kind) {
    case Kind::fileImport:
        return u"Import Failed"_s;
    case Kind::folderMissing:
        return u"Folder Not Found"_s;
    case Kind::folderUnreadable:
        return u"Folder Not Readable"_s;
    case Kind::scansLeftOut:
        return u"Scans Left Out"_s;
    case Kind::subfolderScansLeft:
        return u"Photos Left the Roll"_s;
    case Kind::catalogueReadOnly:
        return u"Catalogue Is Read-Only"_s;
    case Kind::catalogueWrite:
        return u"Change Not Saved"_s;
    case Kind::catalogueGone:
        return u"Catalogue Moved or Deleted"_s;
    case Kind::catalogueMadeAnew:
        return u"New Catalogue Made"_s;
    case Kind::liveUpdatesOff:
        return u"Live Updates Off"_s;
    case Kind::scansNotStored:
        return u"Scans Left Out"_s;
    // The kinds that come from a failed metadata write share the title after the switch.
    case Kind::exiftoolError:
    case Kind::exiftoolMissing:
    case Kind::privateFolder:
    case Kind::unknown:
        break;
    }
    return u"Metadata Not Written"_s;
}

// Asks for one cause after another and joins what the helpers return, a line for each sentence.
// The order of the questions is the order in the alert, whatever order the errors came in. A cause
// not asked for here adds nothing, so the result can be empty even when there are file errors;
// description() relies on that to choose its general sentence.
QString MetadataWriteError::writeProblems() const
{
    QStringList sentences;
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::folderNotWritable); !files.isEmpty())
        sentences.append(readOnlyFolders(files));
    // Gets the errors themselves and not a list of files, as the length limit is worked out from
    // them.
    if (const QString tooLong = namesTooLong(m_fileErrors); !tooLong.isEmpty())
        sentences.append(tooLong);
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::diskFull); !files.isEmpty())
        sentences.append(fullDisks(files));
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::fileMissing); !files.isEmpty())
        sentences.append(missingFiles(files));
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::unreadableImage); !files.isEmpty())
        sentences.append(unreadableImages(files));
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::beingWritten); !files.isEmpty())
        sentences.append(scansBeingWritten(files));
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::incomplete); !files.isEmpty())
        sentences.append(scansCutShort(files));
    if (QStringList files = filesWith(m_fileErrors, FileError::Cause::protectedScan); !files.isEmpty())
        sentences.append(protectedScans(files));
    return sentences.join(u'\n');
}

QString MetadataWriteError::description() const
{
    switch (m_kind) {
    case Kind::exiftoolError:
        // When at least one cause is recognised, its sentences replace the general one below.
        // Anything else exiftool said still reaches the user through recoverySuggestion().
        if (const QString problems = writeProblems(); !problems.isEmpty())
            return problems;
        return u"There was a problem writing metadata to the roll."_s;
    case Kind::exiftoolMissing:
        return u"exiftool is not installed, and Rollkeep needs it to write metadata into the scans. Install the "
               u"Debian package libimage-exiftool-perl (sudo apt install libimage-exiftool-perl), then write the "
               u"roll again."_s;
    case Kind::privateFolder:
        return u"Rollkeep cannot use its private working folder %1. %2"_s.arg(quoted(m_path),
                                                                             m_message.value_or(QString()));
    case Kind::fileImport:
        return m_message.value_or(QString());
    case Kind::folderMissing:
        return u"The folder %1 is not there. It may be on a drive that is not connected, or it was moved or "
               u"renamed. Connect the drive, or put the folder back where it was: the roll keeps its photos "
               u"meanwhile, and takes in its scans as soon as the folder is there."_s.arg(quoted(m_path));
    case Kind::folderUnreadable:
        return u"The folder %1 could not be read. Make sure it is a folder you may open, then choose "
               u"Film Roll \u203A Refresh Folder again."_s.arg(quoted(m_path));
    case Kind::scansLeftOut:
        return scansLeftOutText(m_path, m_names);
    case Kind::subfolderScansLeft:
        return subfolderScansLeftText(m_path, m_names);
    case Kind::catalogueReadOnly:
        // Chooses between two remedies. With the catalogue /d/c.db and the refusing path /d, the
        // folder is to be made writable; with /d/c.db for both, the file is. value(0) yields an
        // empty string instead of failing if the list has no entry.
        if (m_names.value(0) != m_path)
            return u"The catalogue %1 cannot be written: its folder %2 is read-only (%3), and changes you make will "
                   u"not be saved. Make the folder writable, then start Rollkeep again."_s
                .arg(quoted(m_path), quoted(m_names.value(0)), m_message.value_or(QString()));
        return u"The catalogue %1 is read-only (%2): changes you make will not be saved. Make the file writable, "
               u"then start Rollkeep again."_s.arg(quoted(m_path), m_message.value_or(QString()));
    case Kind::catalogueWrite:
        return u"Your change could not be saved in the catalogue %1: %2."_s.arg(quoted(m_path),
                                                                               m_message.value_or(QString()));
    case Kind::catalogueGone:
        return u"The catalogue %1 was moved or deleted while Rollkeep was running, so changes you make are not "
               u"saved. Quit Rollkeep, put the catalogue back in its place, then start Rollkeep again."_s
            .arg(quoted(m_path));
    case Kind::catalogueMadeAnew:
        return u"No catalogue was found at %1, where Rollkeep kept one before, so a new, empty catalogue was made "
               u"there. If you moved the catalogue, quit Rollkeep and put it back in its place, then start Rollkeep "
               u"again."_s.arg(quoted(m_path));
    case Kind::liveUpdatesOff:
        return u"Rollkeep cannot follow changes in the folder %1 as they happen: %2. The roll still shows its "
               u"scans: Rollkeep reads the folder again when you select the roll, choose Film Roll \u203A Refresh "
               u"Folder or write the roll, and every little while, and follows it live again as soon as the "
               u"system allows."_s.arg(quoted(m_path), m_message.value_or(QString()));
    case Kind::scansNotStored:
        // One scan is named within the sentence; several are counted and passed to namedList(),
        // which shows at most ten.
        if (m_names.size() == 1)
            return u"The scan %1 in the folder %2 is not in the catalogue yet, so it was left out of this write: "
                   u"the catalogue could not take it (another program may be holding it). Rollkeep keeps trying; "
                   u"write the roll again in a moment."_s.arg(quoted(m_names.first()), quoted(m_path));
        return u"%1 scans in the folder %2 are not in the catalogue yet, so they were left out of this write: %3. "
               u"The catalogue could not take them (another program may be holding it). Rollkeep keeps trying; "
               u"write the roll again in a moment."_s.arg(QString::number(m_names.size()), quoted(m_path),
                                                         namedList(m_names));
    // Leaves the switch for the general sentence below; the detail, if there is one, is given by
    // recoverySuggestion().
    case Kind::unknown:
        break;
    }
    return u"The operation couldn't be completed."_s;
}

std::optional<QString> MetadataWriteError::recoverySuggestion() const
{
    // Only these two kinds leave their message out of description(). The others that have one work
    // it into the text there, so returning it here as well would show it twice. Without a message
    // these two return an empty optional too.
    if (m_kind == Kind::exiftoolError || m_kind == Kind::unknown)
        return m_message;
    return std::nullopt;
}
