#pragma once

#include "ExifImage.h"
#include "ExifTool.h"

#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <variant>

// What the one-shot batch writer and reader share: a runner that starts one
// exiftool process per command (and adds "-overwrite_original" to every
// command), a verbose switch, and the write commands from an exchange file.
// Every command blocks the calling thread while exiftool runs: never call
// one on the GUI thread.
class MetadataManager {
public:
    using Outcome = std::variant<QString, std::exception_ptr>;
    using Completion = std::function<void(const Outcome&)>;

    virtual ~MetadataManager() = default;

    ExifTool& exiftool() { return m_exiftool; }
    void setExiftool(ExifTool exiftool) { m_exiftool = std::move(exiftool); }
    // Until it is first set, every command line is printed; setting it
    // prints command lines (and, after a write, exiftool's output) only
    // when true.
    bool verbose() const { return m_verbose; }
    void setVerbose(bool verbose);

    virtual void addImages(const QList<std::shared_ptr<ExifImage>>& images) = 0;
    virtual void removeAllImages() = 0;
    // Throws MetadataEncodingError (nothing written) or FileAccessError.
    virtual void writeJSON(const QString& location, bool forXMP) = 0;

    // The completion gets "Finished writing images." or the ExiftoolError.
    void write(const QString& jsonLocation, const Completion& completion);
    ProcessResult write(const QString& jsonLocation);
    // The completion gets "Finished writing XMP sidecar files." or the error.
    void writeXMP(const QString& jsonLocation, const Completion& completion);
    ProcessResult writeXMP(const QString& jsonLocation);

protected:
    MetadataManager();

    virtual QStringList writeArguments(const QString& jsonLocation) const = 0;
    virtual QStringList writeXMPArguments(const QString& jsonLocation) const = 0;

private:
    void run(const QStringList& arguments, const QString& success, const Completion& completion);
    ProcessResult run(const QStringList& arguments);

    ExifTool m_exiftool;
    bool m_verbose = false;
};
