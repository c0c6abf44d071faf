#pragma once

#include "RollkeepError.h"

#include <QString>

#include <optional>

// A metrics write the server refused or could not receive.
class InfluxError : public RollkeepError
{
public:
    // `status` is the HTTP status when the server answered.
    InfluxError(std::optional<int> status, QString message);

    std::optional<int> status() const { return m_status; }
    QString description() const override;

    ROLLKEEP_ERROR_CLONEABLE(InfluxError)

private:
    std::optional<int> m_status;
    QString m_message;
};
