#pragma once

#include "RollkeepError.h"

// An argument that cannot be handed to exiftool safely: exiftool reads one
// argument per line, so a line break or an empty argument would turn the
// rest into other options.
class ExiftoolArgumentError : public RollkeepError {
public:
    explicit ExiftoolArgumentError(QString argument, QString reason)
        : m_argument(std::move(argument)), m_reason(std::move(reason)) {}

    const QString& argument() const { return m_argument; }

    QString description() const override;

    ROLLKEEP_ERROR_CLONEABLE(ExiftoolArgumentError)

private:
    QString m_argument;
    QString m_reason;
};
