#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The outcome of one successful run of the one-shot exiftool runner.
struct ProcessResult {
    qint32 terminationStatus = 0;
    // Everything the tool wrote to standard output.
    QByteArray response;
    // `response` decoded as UTF-8; absent when the bytes are not valid UTF-8.
    std::optional<QString> responseString;
};
