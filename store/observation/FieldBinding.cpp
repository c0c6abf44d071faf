/*
 * Runs a field's write on the database queue and hands failure back as a value, logged first;
 * success gives nullopt.
 */
#include "FieldBinding.h"

#include "DatabaseQueue.h"

#include <cstdio>

std::optional<StoreError> runFieldWrite(
    DatabaseQueue& queue, const std::function<void(Database&)>& write, const FieldWriteFailure& failure)
{
    std::optional<StoreError> error;
    try {
        queue.write(write);
        return std::nullopt;
    } catch (const StoreError& storeError) {
        error = storeError;
    } catch (const RollkeepError& other) {
        // Only the description survives here; exceptions of other types still reach the caller.
        error = StoreError(StoreError::Kind::database, other.description());
    }
    qCCritical(failure.category, "Could not set %s: %s", qUtf8Printable(failure.field),
        qUtf8Printable(error->description()));
    if (failure.printToStandardOutput) {
        std::fputs(qUtf8Printable(error->description() + u'\n'), stdout);
        // Piped stdout is normally block-buffered, so without this the line could appear late.
        std::fflush(stdout);
    }
    return error;
}
