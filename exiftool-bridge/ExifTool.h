#pragma once

#include "ExiftoolConfig.h"
#include "ExiftoolError.h"
#include "ProcessResult.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <concepts>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

// A JSON reply that did not parse.
class ExiftoolJsonError : public RollkeepError {
public:
    explicit ExiftoolJsonError(QString reason) : m_reason(std::move(reason)) {}
    QString description() const override;
    ROLLKEEP_ERROR_CLONEABLE(ExiftoolJsonError)

private:
    QString m_reason;
};

// A type the decoding forms of ExifTool::execute can make from exiftool's
// JSON reply.
template <typename T>
concept JsonDecodable = requires(const QJsonDocument& document) {
    { T::fromJson(document) } -> std::same_as<T>;
};

// Runs exiftool once per call: a child with the given arguments, standard
// output and standard error read to their ends, nothing on standard input.
// Every call blocks the calling thread until the child has closed its
// output; do not call it on the GUI thread.
class ExifTool {
public:
    using Trace = std::function<void(const std::optional<QString>& message,
                                     const std::optional<QByteArray>& data)>;
    using Outcome = std::variant<ProcessResult, ExiftoolError>;
    using Completion = std::function<void(const Outcome&)>;

    // `exiftool`: the program's path; absent: the application's resources
    // folder, then PATH. A program that cannot be found is reported by every
    // call as ExiftoolError::exiftoolNotFound naming where the search looked.
    explicit ExifTool(const std::optional<QString>& exiftool = std::nullopt, Trace trace = {});

    QString exiftoolLocation() const { return m_exiftoolLocation; }
    void setExiftoolLocation(const QString& location) { m_exiftoolLocation = location; }
    ExiftoolConfig config() const { return m_config; }
    void setConfig(const ExiftoolConfig& config) { m_config = config; }
    bool overwriteOriginal() const { return m_overwriteOriginal; }
    void setOverwriteOriginal(bool overwrite) { m_overwriteOriginal = overwrite; }
    const Trace& trace() const { return m_trace; }
    void setTrace(Trace trace) { m_trace = std::move(trace); }

    // Writes the message, then the data when they are UTF-8, to standard output.
    static const Trace& defaultTrace();
    // exiftool's progress line (see ExiftoolProgressLine).
    static const QRegularExpression& progressRegex();

    // The argument list a call gives the child: "-config" and its file when
    // configured, `arguments`, then "-overwrite_original" when set.
    QStringList processArguments(const QStringList& arguments) const;

    // Runs the tool and calls `completion` exactly once: with a
    // ProcessResult when it exited 0 (standard error dropped), else with the
    // ExiftoolError.
    void execute(const QStringList& arguments, const Completion& completion) const;
    // The same; returns the result or throws the ExiftoolError.
    ProcessResult execute(const QStringList& arguments) const;

    // Decoding forms: the reply's standard output parsed as JSON and made
    // into a T; the completion receives the T or the error (ExiftoolError,
    // ExiftoolJsonError, or what T::fromJson throws).
    template <JsonDecodable T>
    void execute(const QStringList& arguments,
                 const std::function<void(const std::variant<T, std::exception_ptr>&)>& completion) const
    {
        std::variant<T, std::exception_ptr> outcome = std::exception_ptr{};
        try {
            outcome = executeDecoding<T>(arguments);
        } catch (...) {
            outcome = std::current_exception();
        }
        completion(outcome);
    }
    template <JsonDecodable T>
    T executeDecoding(const QStringList& arguments) const
    {
        return T::fromJson(parseJson(execute(arguments).response));
    }

private:
    static QJsonDocument parseJson(const QByteArray& bytes);

    QString m_exiftoolLocation;
    QString m_notFoundAt;
    ExiftoolConfig m_config = ExiftoolConfig::none();
    bool m_overwriteOriginal = false;
    Trace m_trace;
};
