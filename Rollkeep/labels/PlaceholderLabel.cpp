/*
 * Shows a value or its placeholder as plain text, and dims the placeholder again when the palette
 * changes.
 */
#include "PlaceholderLabel.h"


#include <QEvent>

PlaceholderLabel::PlaceholderLabel(const std::optional<QString>& value, const QString& placeholder,
                                   QWidget* parent)
    : QLabel(parent)
    , m_showsPlaceholder(!value.has_value())
{
    // Keeps a value that holds tags from being rendered as rich text.
    setTextFormat(Qt::PlainText);
    setText(value.value_or(placeholder));
    if (!m_showsPlaceholder)
        setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    applyStyle();
}

void PlaceholderLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::PaletteChange && m_showsPlaceholder)
        applyStyle();
}

void PlaceholderLabel::applyStyle()
{
    if (!m_showsPlaceholder)
        return;
    // The placeholder colour of the palette is the theme's own dimmed text.
    QPalette dimmed = palette();
    const QColor color = dimmed.color(QPalette::PlaceholderText);
    // setPalette() raises another PaletteChange, which comes back here through changeEvent();
    // stopping once the colour matches ends that loop.
    if (dimmed.color(QPalette::WindowText) == color)
        return;
    dimmed.setColor(QPalette::WindowText, color);
    setPalette(dimmed);
}
