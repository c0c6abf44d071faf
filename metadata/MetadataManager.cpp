/*
 * Runs the write commands of the one-shot classes: a subclass builds the arguments, and run
 * validates them and starts exiftool. Each command has two forms, one that returns the process
 * result and one that reports through a completion.
 */
#include "MetadataManager.h"

#include "ExiftoolCommand.h"

#include <cstdio>

using namespace Qt::Literals::StringLiterals;

MetadataManager::MetadataManager()
    : m_exiftool(std::nullopt, ExifTool::defaultTrace())
{
    m_exiftool.setOverwriteOriginal(true);
}

void MetadataManager::setVerbose(bool verbose)
{
    m_verbose = verbose;
    m_exiftool.setTrace(verbose ? ExifTool::defaultTrace() : ExifTool::Trace());
}

void MetadataManager::run(const QStringList& arguments, const QString& success, const Completion& completion)
{
    try {
        // Invalid arguments reach the completion instead of being thrown at the caller, and
        // exiftool is not started.
        ExiftoolCommand::validate(arguments);
    } catch (...) {
        completion(std::current_exception());
        return;
    }
    // The lambda borrows the completion and the message by reference, so it must not be kept
    // beyond this call.
    m_exiftool.execute(arguments, [&](const ExifTool::Outcome& outcome) {
        if (const auto* error = std::get_if<ExiftoolError>(&outcome)) {
            // Wrapped as an ExiftoolError, so a completion that rethrows it can catch that type.
            completion(std::make_exception_ptr(*error));
            return;
        }
        if (m_verbose) {
            const auto& result = std::get<ProcessResult>(outcome);
            std::fprintf(stdout, "%s\n", qUtf8Printable(result.responseString.value_or(QString())));
            std::fflush(stdout);
        }
        completion(success);
    });
}

void MetadataManager::write(const QString& jsonLocation, const Completion& completion)
{
    run(writeArguments(jsonLocation), u"Finished writing images."_s, completion);
}

ProcessResult MetadataManager::write(const QString& jsonLocation)
{
    return run(writeArguments(jsonLocation));
}

void MetadataManager::writeXMP(const QString& jsonLocation, const Completion& completion)
{
    run(writeXMPArguments(jsonLocation), u"Finished writing XMP sidecar files."_s, completion);
}

ProcessResult MetadataManager::writeXMP(const QString& jsonLocation)
{
    return run(writeXMPArguments(jsonLocation));
}

ProcessResult MetadataManager::run(const QStringList& arguments)
{
    // Here a validation error goes straight to the caller.
    ExiftoolCommand::validate(arguments);
    return m_exiftool.execute(arguments);
}
