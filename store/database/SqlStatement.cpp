/*
 * Wraps one prepared statement: values are bound, rows are stepped through, and column values are
 * read according to their storage class. A statement either belongs to the object and is finalised
 * with it, or is borrowed from a cache and handed back through a shared in-use flag. SQLite
 * failures leave through Database::throwError, while unsuitable column values raise decoding
 * errors. Column values may be read only after step() returned true, and a statement that has been
 * stepped needs reset() before new values are bound.
 */
#include "SqlStatement.h"

#include "Database.h"
#include "StoreDate.h"
#include "StoreError.h"

#include <sqlite3.h>

SqlStatement::SqlStatement(sqlite3* connection, const QString& sql) : m_connection(connection)
{
    const QByteArray utf8 = sql.toUtf8();
    // Only the first statement in the text is compiled; no tail pointer is passed, so whatever
    // follows it is ignored.
    const int rc = sqlite3_prepare_v2(connection, utf8.constData(), int(utf8.size()), &m_statement, nullptr);
    if (rc != SQLITE_OK) {
        // A constructor that throws gets no destructor call, so the handle is released here;
        // finalising a null one does nothing.
        sqlite3_finalize(m_statement);
        m_statement = nullptr;
        Database::throwError(connection, rc);
    }
}

SqlStatement::SqlStatement(sqlite3* connection, sqlite3_stmt* cached, bool* inUse)
    : m_connection(connection), m_statement(cached), m_inUse(inUse)
{
    *m_inUse = true;
}

SqlStatement::~SqlStatement()
{
    if (m_inUse) {
        sqlite3_reset(m_statement);
        // Resetting alone keeps the bindings, so they are dropped too, or the next user of the
        // cached statement would inherit these values. The flag is cleared only after both.
        sqlite3_clear_bindings(m_statement);
        *m_inUse = false;
        return;
    }
    sqlite3_finalize(m_statement);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept
    : m_connection(other.m_connection), m_statement(other.m_statement), m_inUse(other.m_inUse)
{
    // Both are emptied so that the moved-from object's destructor finalises null, which does
    // nothing, and leaves the flag alone. Otherwise a cached statement would be marked free while
    // its new holder still used it.
    other.m_statement = nullptr;
    other.m_inUse = nullptr;
}

void SqlStatement::bind(const QVariantList& values)
{
    // SQLite counts parameters from 1, so values.at(0) goes to parameter 1. Parameters beyond the
    // end of the list keep their earlier binding, or NULL if they had none.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values.at(i));
}

void SqlStatement::bind(int index, const QVariant& value)
{
    int rc = SQLITE_OK;
    if (value.isNull()) {
        rc = sqlite3_bind_null(m_statement, index);
    } else {
        switch (value.typeId()) {
        case QMetaType::Bool:
            rc = sqlite3_bind_int64(m_statement, index, value.toBool() ? 1 : 0);
            break;
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Long:
        case QMetaType::ULong:
        case QMetaType::Short:
        case QMetaType::UShort:
            rc = sqlite3_bind_int64(m_statement, index, value.toLongLong());
            break;
        case QMetaType::Double:
        case QMetaType::Float:
            rc = sqlite3_bind_double(m_statement, index, value.toDouble());
            break;
        case QMetaType::QDateTime: {
            const QByteArray text = StoreDate::toText(value.toDateTime()).toUtf8();
            // SQLITE_TRANSIENT makes SQLite take its own copy, needed because the local array is
            // gone before the statement is stepped.
            rc = sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        case QMetaType::QByteArray: {
            const QByteArray bytes = value.toByteArray();
            rc = sqlite3_bind_blob(m_statement, index, bytes.constData(), int(bytes.size()), SQLITE_TRANSIENT);
            break;
        }
        default: {
            const QByteArray text = value.toString().toUtf8();
            rc = sqlite3_bind_text(m_statement, index, text.constData(), int(text.size()), SQLITE_TRANSIENT);
            break;
        }
        }
    }
    if (rc != SQLITE_OK)
        Database::throwError(m_connection, rc);
}

bool SqlStatement::step()
{
    const int rc = sqlite3_step(m_statement);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // Ends the failed run, so the statement is not left active while the exception unwinds. The
    // code was saved first, and the connection still reports the failure after the reset.
    sqlite3_reset(m_statement);
    Database::throwError(m_connection, rc);
}

void SqlStatement::run()
{
    while (step()) {
    }
}

void SqlStatement::reset()
{
    sqlite3_reset(m_statement);
    sqlite3_clear_bindings(m_statement);
}

int SqlStatement::columnCount() const
{
    return sqlite3_column_count(m_statement);
}

QString SqlStatement::columnName(int column) const
{
    return QString::fromUtf8(sqlite3_column_name(m_statement, column));
}

bool SqlStatement::isNull(int column) const
{
    return sqlite3_column_type(m_statement, column) == SQLITE_NULL;
}

void SqlStatement::checkNumeric(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    // SQLite would quietly convert text such as "abc" to 0, hence the check on the storage class.
    // NULL is refused here as well, so callers test for it first.
    if (type != SQLITE_INTEGER && type != SQLITE_FLOAT)
        throw StoreError::decoding(QStringLiteral("The column %1 does not hold a number.").arg(columnName(column)));
}

std::optional<qint64> SqlStatement::int64(int column) const
{
    if (isNull(column))
        return std::nullopt;
    checkNumeric(column);
    // A stored real passes the check and loses its fraction: 2.7 is read as 2.
    return sqlite3_column_int64(m_statement, column);
}

std::optional<double> SqlStatement::real(int column) const
{
    if (isNull(column))
        return std::nullopt;
    checkNumeric(column);
    return sqlite3_column_double(m_statement, column);
}

std::optional<QString> SqlStatement::text(int column) const
{
    const int type = sqlite3_column_type(m_statement, column);
    if (type == SQLITE_NULL)
        return std::nullopt;
    if (type != SQLITE_TEXT)
        throw StoreError::decoding(QStringLiteral("The column %1 does not hold text.").arg(columnName(column)));
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    return QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
}

std::optional<bool> SqlStatement::boolean(int column) const
{
    if (isNull(column))
        return std::nullopt;
    checkNumeric(column);
    // Any nonzero integer counts as true, so 2 does as well as 1.
    return sqlite3_column_int64(m_statement, column) != 0;
}

std::optional<QDateTime> SqlStatement::date(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_NULL:
        return std::nullopt;
    case SQLITE_INTEGER:
    case SQLITE_FLOAT:
        // Numbers skip the text parser: 86400 gives midnight UTC on 2 January 1970.
        return StoreDate::fromSeconds(sqlite3_column_double(m_statement, column));
    default:
        break;
    }
    // A blob gets here too; its bytes are read as text and must parse as a date like any other.
    const auto* bytes = reinterpret_cast<const char*>(sqlite3_column_text(m_statement, column));
    const QString text = QString::fromUtf8(bytes, sqlite3_column_bytes(m_statement, column));
    if (auto parsed = StoreDate::fromText(text))
        return parsed;
    throw StoreError::decoding(QStringLiteral("The column %1 holds no date: %2").arg(columnName(column), text));
}

QVariant SqlStatement::value(int column) const
{
    switch (sqlite3_column_type(m_statement, column)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(m_statement, column)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(m_statement, column));
    case SQLITE_TEXT:
        // The type is already known to be text, so the optional holds a value.
        return QVariant(*text(column));
    case SQLITE_BLOB: {
        const auto* bytes = static_cast<const char*>(sqlite3_column_blob(m_statement, column));
        return QVariant(QByteArray(bytes, sqlite3_column_bytes(m_statement, column)));
    }
    default:
        // NULL becomes an invalid QVariant, which bind() turns back into NULL.
        return QVariant();
    }
}

void SqlStatement::throwMissing(int column) const
{
    throw StoreError::decoding(QStringLiteral("The column %1 holds no value.").arg(columnName(column)));
}

qint64 SqlStatement::requiredInt64(int column) const
{
    if (auto value = int64(column))
        return *value;
    throwMissing(column);
}

double SqlStatement::requiredReal(int column) const
{
    if (auto value = real(column))
        return *value;
    throwMissing(column);
}

QString SqlStatement::requiredText(int column) const
{
    if (auto value = text(column))
        return *value;
    throwMissing(column);
}

bool SqlStatement::requiredBoolean(int column) const
{
    // The condition tests whether a value is present, so a stored 0 is returned as false and does
    // not throw.
    if (auto value = boolean(column))
        return *value;
    throwMissing(column);
}
