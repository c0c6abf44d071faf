#pragma once

#include <QException>
#include <QString>

#include <optional>

// The one base of every error the program throws. It derives from QException
// so that it crosses QFuture boundaries; a subclass overrides clone() and
// raise() through ROLLKEEP_ERROR_CLONEABLE so that its own type survives.
class RollkeepError : public QException {
public:
    // The text shown to a user.
    virtual QString description() const = 0;
    // What the user may do about it, where the failing tool said so.
    virtual std::optional<QString> recoverySuggestion() const { return std::nullopt; }

    const char* what() const noexcept override;

private:
    mutable QByteArray m_what;
};

#define ROLLKEEP_ERROR_CLONEABLE(Type)                          \
    void raise() const override { throw *this; }                \
    Type* clone() const override { return new Type(*this); }
