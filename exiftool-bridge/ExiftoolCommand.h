#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One exiftool command: its argument list and, for a command that writes
// image files, the files it must write. exiftool answers several failures
// with status 0 and no "Error:" line (an image with no object in the
// exchange file, a tag it does not know, a folder in place of a file); the
// bridge compares its summary and its per-file lines with `writtenFiles` to
// catch them and name the files.
//
// The builders put every file as an absolute path (a name beginning with "-"
// is then never an option) and throw ExiftoolArgumentError for an argument
// exiftool would misread.
struct ExiftoolCommand {
    QStringList arguments;
    std::optional<QStringList> writtenFiles;

    // Reads tags: "-groupNames" "-json" "-ignoreMinorErrors" "-n", the
    // files, then "-" and each tag key (letters, digits, "_", "-", ":").
    static ExiftoolCommand read(const QStringList& tagKeys, const QStringList& files);

    // Writes the exchange file's values into the files:
    // "-json=<file>" "-struct" "-ignoreMinorErrors" ["-overwrite_original"] files.
    static ExiftoolCommand writeFromJson(const QString& jsonFile, const QStringList& files,
                                         bool overwriteOriginal);

    // Writes the exchange file's values into the XMP sidecar beside each file:
    // "-json=<file>" "-srcfile" "%d%f.xmp" files.
    static ExiftoolCommand writeXmp(const QString& jsonFile, const QStringList& files);

    // Writes a batch of images with a progress line per image:
    // "-f" "-EXIF:UniqueCameraModel-=" "-json=<file>" "-struct"
    // "-ignoreMinorErrors" "-progress" "--printConv" ["-overwrite_original"]
    // ["-o" <outputDir>] files. A tag whose value in the exchange file is
    // "-" is removed from the image, and a UniqueCameraModel the image has
    // is kept (a DNG's names the colour profile of its sensor); the exchange
    // file's goes only into images without one. An output folder
    // whose path holds a "%" code of exiftool's file name patterns is
    // refused (ExiftoolArgumentError). With `unchangedFiles` (a list made
    // by UnchangedFiles::encode), "-userParam" "RollkeepUnchanged=<list>"
    // comes first: each file is rewritten only while it is as listed.
    static ExiftoolCommand writeImages(const QString& jsonFile, const QStringList& files,
                                       bool overwriteOriginal,
                                       const std::optional<QString>& outputDir = std::nullopt,
                                       const std::optional<QString>& unchangedFiles = std::nullopt);

    // Writes one exchange document into every file: "-json=<file>" files.
    static ExiftoolCommand batchWrite(const QString& jsonFile, const QStringList& files);

    // Ends a stay-open exiftool: "-stay_open" "False".
    static ExiftoolCommand stop();

    // The absolute, clean form of `path`; throws ExiftoolArgumentError when
    // the path cannot be passed (see refusal()).
    static QString fileArgument(const QString& path);
    // Why `path` cannot be passed to exiftool (it is empty, or holds a line
    // break or a carriage return, which would end the argument early), or
    // none when it can.
    static std::optional<QString> refusal(const QString& path);
    // "-" and `key`; throws ExiftoolArgumentError unless the key is made of
    // letters, digits, "_", "-" and ":".
    static QString tagArgument(const QString& key);
    // Throws ExiftoolArgumentError for an empty argument or one that holds a
    // line break or carriage return.
    static void validate(const QStringList& arguments);
};
