/*
 * Builds the argument lists for exiftool's read, write and stop commands. Each path goes through
 * fileArgument(), which asks refusal() first and throws, so a builder either returns a whole
 * command or none. The writing builders also keep their file arguments in writtenFiles, as the
 * same strings that stand in the argument list, so that results can be matched to files by
 * comparing text. The reading and stopping commands leave writtenFiles unset.
 */
#include "ExiftoolCommand.h"

#include "ExiftoolArgumentError.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using namespace Qt::StringLiterals;

namespace {

QStringList fileArguments(const QStringList& files)
{
    QStringList arguments;
    arguments.reserve(files.size());
    for (const QString& file : files)
        arguments.append(ExiftoolCommand::fileArgument(file));
    return arguments;
}

// The “=” makes exiftool import the file; a bare “-json”, as in read(), asks for JSON output
// instead.
QString jsonArgument(const QString& jsonFile)
{
    return u"-json="_s + ExiftoolCommand::fileArgument(jsonFile);
}

} // namespace

std::optional<QString> ExiftoolCommand::refusal(const QString& path)
{
    if (path.isEmpty())
        return u"a file must have a name"_s;
    if (path.contains(u'\n'))
        return u"its name holds a line break"_s;
    if (path.contains(u'\r'))
        return u"its name holds a carriage return"_s;
    return std::nullopt;
}

QString ExiftoolCommand::fileArgument(const QString& path)
{
    if (const std::optional<QString> reason = refusal(path))
        throw ExiftoolArgumentError(path, *reason);
    // cleanPath() works on the text alone and follows no links: with the working folder /photos,
    // “raw/../a.dng” becomes “/photos/a.dng”.
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

QString ExiftoolCommand::tagArgument(const QString& key)
{
    static const QRegularExpression tagKey(u"^[A-Za-z0-9_:-]+$"_s);
    if (!tagKey.match(key).hasMatch())
        throw ExiftoolArgumentError(key, u"a tag name is made of letters, digits, “_”, “-” and “:”"_s);
    return u"-"_s + key;
}

// The first bad entry ends the check by throwing, and an empty list passes. The builders here do
// not call it.
void ExiftoolCommand::validate(const QStringList& arguments)
{
    for (const QString& argument : arguments) {
        if (argument.isEmpty())
            throw ExiftoolArgumentError(argument, u"an argument must not be empty"_s);
        if (argument.contains(u'\n') || argument.contains(u'\r'))
            throw ExiftoolArgumentError(argument, u"it holds a line break"_s);
    }
}

ExiftoolCommand ExiftoolCommand::read(const QStringList& tagKeys, const QStringList& files)
{
    ExiftoolCommand command;
    command.arguments = {u"-groupNames"_s, u"-json"_s, u"-ignoreMinorErrors"_s, u"-n"_s};
    command.arguments += fileArguments(files);
    // With no keys nothing narrows the request, and exiftool reports every tag it extracts by
    // default.
    for (const QString& key : tagKeys)
        command.arguments.append(tagArgument(key));
    return command;
}

ExiftoolCommand ExiftoolCommand::writeFromJson(const QString& jsonFile, const QStringList& files,
                                               bool overwriteOriginal)
{
    ExiftoolCommand command;
    command.arguments = {jsonArgument(jsonFile), u"-struct"_s, u"-ignoreMinorErrors"_s};
    // Without this option exiftool keeps the untouched image beside the new one, with “_original”
    // added to its name.
    if (overwriteOriginal)
        command.arguments.append(u"-overwrite_original"_s);
    command.writtenFiles = fileArguments(files);
    command.arguments += *command.writtenFiles;
    return command;
}

ExiftoolCommand ExiftoolCommand::writeXmp(const QString& jsonFile, const QStringList& files)
{
    ExiftoolCommand command;
    // exiftool fills in the pattern for each file, “%d” with its folder and “%f” with its name
    // without the extension: /photos/a.dng is written to /photos/a.xmp.
    command.arguments = {jsonArgument(jsonFile), u"-srcfile"_s, u"%d%f.xmp"_s};
    command.writtenFiles = fileArguments(files);
    command.arguments += *command.writtenFiles;
    return command;
}

ExiftoolCommand ExiftoolCommand::writeImages(const QString& jsonFile, const QStringList& files,
                                             bool overwriteOriginal,
                                             const std::optional<QString>& outputDir,
                                             const std::optional<QString>& unchangedFiles)
{
    ExiftoolCommand command;
    if (unchangedFiles) {
        command.arguments.append(u"-userParam"_s);
        // The name and the path form a single argument, the value that “-userParam” expects next,
        // so the two appends must stay together.
        command.arguments.append(u"RollkeepUnchanged="_s + fileArgument(*unchangedFiles));
    }
    // "-f" makes exiftool remove a tag whose imported value is "-", as the
    // exchange file asks for the tags a written fact replaces. The
    // condition on UniqueCameraModel, given before the exchange file's
    // values, lets them write it only into an image that has none.
    command.arguments += {u"-f"_s, u"-EXIF:UniqueCameraModel-="_s, jsonArgument(jsonFile), u"-struct"_s,
                          u"-ignoreMinorErrors"_s, u"-progress"_s, u"--printConv"_s};
    if (overwriteOriginal)
        command.arguments.append(u"-overwrite_original"_s);
    if (outputDir) {
        // exiftool reads "-o" as a file name pattern ("%d" the source's
        // folder, "%f" its name, ...) and has no way to escape a "%": a
        // folder whose path holds such a code would send the copy elsewhere.
        static const QRegularExpression pattern(u"%[-+]?\\d*[.:]?\\d*[lu]?[dDfFeEtgso]"_s);
        // The check runs on the absolute form, so a code in the working folder above a relative
        // path counts too. “/out/50%done” is refused because of its “%d”, while “/out/100% raw”
        // passes, as a space cannot follow the “%” in a code.
        const QString folder = fileArgument(*outputDir);
        if (folder.contains(pattern))
            throw ExiftoolArgumentError(folder, u"exiftool would read the “%” in it as a file name pattern"_s);
        command.arguments.append(u"-o"_s);
        command.arguments.append(folder);
    }
    // These are the source images even when an output folder is given; the paths of the copies are
    // not recorded.
    command.writtenFiles = fileArguments(files);
    command.arguments += *command.writtenFiles;
    return command;
}

ExiftoolCommand ExiftoolCommand::batchWrite(const QString& jsonFile, const QStringList& files)
{
    ExiftoolCommand command;
    // No option is added here, so exiftool keeps its “_original” copies of the files.
    command.arguments = {jsonArgument(jsonFile)};
    command.writtenFiles = fileArguments(files);
    command.arguments += *command.writtenFiles;
    return command;
}

ExiftoolCommand ExiftoolCommand::stop()
{
    return ExiftoolCommand{{u"-stay_open"_s, u"False"_s}, std::nullopt};
}
