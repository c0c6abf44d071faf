#pragma once

#include "StoreError.h"

#include <QLoggingCategory>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

class Database;
class DatabaseQueue;

// How a failed field write is reported besides being returned: always at
// error level in the record's log, and for some fields also as one line on
// standard output.
struct FieldWriteFailure
{
    const QLoggingCategory& (*category)();
    QString field; // for the log line: "the film stock of photo 12"
    bool printToStandardOutput = false;
};

// Runs one field write as one blocking write transaction on the caller's
// thread. A failure rolls the whole write back, is logged (and printed when
// asked), and comes back as the result; success gives nothing.
std::optional<StoreError> runFieldWrite(
    DatabaseQueue& queue, const std::function<void(Database&)>& write, const FieldWriteFailure& failure);

// A two-way binding of one field of a record a view holds: value() is the
// field as read, setValue() stores a new value at once. The observed queries
// then fetch again and the view gets a record, and bindings, with the value
// as stored.
template <typename T> class FieldBinding
{
public:
    using Write = std::function<void(Database&, const T&)>;

    FieldBinding(T value, DatabaseQueue& queue, Write write, FieldWriteFailure failure)
        : m_value(std::move(value))
        , m_queue(&queue)
        , m_write(std::move(write))
        , m_failure(std::move(failure))
    { }

    const T& value() const { return m_value; }

    // Blocks until written; the failure, if any, is returned (and logged).
    [[nodiscard]] std::optional<StoreError> setValue(const T& value) const
    {
        return runFieldWrite(
            *m_queue, [&](Database& database) { m_write(database, value); }, m_failure);
    }

private:
    T m_value;
    DatabaseQueue* m_queue;
    Write m_write;
    FieldWriteFailure m_failure;
};
