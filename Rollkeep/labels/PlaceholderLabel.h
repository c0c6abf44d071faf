#pragma once

#include <QLabel>
#include <QString>

#include <optional>

// A read-only value: the value verbatim, selectable and copyable; or, when
// there is no value, the placeholder verbatim, dimmed and not selectable.
// An empty but present value is an empty selectable text. Decided once,
// when the label is made.
class PlaceholderLabel : public QLabel
{
    Q_OBJECT

public:
    PlaceholderLabel(const std::optional<QString>& value, const QString& placeholder, QWidget* parent = nullptr);

    bool showsPlaceholder() const { return m_showsPlaceholder; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyStyle();

    bool m_showsPlaceholder;
};
