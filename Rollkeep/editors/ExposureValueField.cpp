#include "ExposureValueField.h"

#include "CommittingLineEdit.h"
#include "LabelledView.h"

#include <QEvent>
#include <QStyle>
#include <QVBoxLayout>

ExposureValueField::ExposureValueField(
    const QString& title, Binding<std::optional<double>> value, EmptyText emptyText, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_localValue(m_value.get())
    , m_emptyText(emptyText)
    , m_textField(new CommittingLineEdit)
{
    m_textField->setAccessibleName(title);
    m_labelled = new LabelledView(m_textField, title, Qt::AlignHCenter, false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_labelled);
    setFocusProxy(m_textField);

    connect(m_textField, &CommittingLineEdit::commitRequested, this, &ExposureValueField::commit);
    connect(m_textField, &CommittingLineEdit::revertRequested, this, &ExposureValueField::showValue);
}

void ExposureValueField::showValue()
{
    if (m_textField->isEdited())
        return;
    m_textField->showText(m_localValue ? formatValue(*m_localValue) : QString());
}

void ExposureValueField::reload()
{
    if (m_textField->isEdited())
        return;
    m_localValue = m_value.get();
    showValue();
}

void ExposureValueField::setPrompt(const QString& prompt)
{
    m_textField->setPlaceholderText(prompt);
    // Wide enough for the whole prompt (a lens's range).
    const QMargins margins = m_textField->textMargins() + m_textField->contentsMargins();
    const int promptWidth = m_textField->fontMetrics().horizontalAdvance(prompt) + margins.left() + margins.right()
        + 2 * m_textField->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    m_textField->setMinimumWidth(prompt.isEmpty() ? 0 : promptWidth);
}

void ExposureValueField::setTextFieldEnabled(bool enabled)
{
    m_textField->setEnabled(enabled);
}

void ExposureValueField::commit()
{
    const QString text = m_textField->text().trimmed();
    bool write = false;
    if (text.isEmpty()) {
        if (m_emptyText == EmptyText::clears) {
            m_localValue.reset();
            write = true;
        }
    } else if (const std::optional<double> parsed = parseText(text)) {
        m_localValue = parsed;
        write = true;
    }
    if (write) {
        m_value.set(m_localValue);
        // A write the catalogue refused leaves the stored value, which the
        // field then shows instead of the rejected one.
        m_localValue = m_value.get();
    }
    showValue();
}

void ExposureValueField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        showValue();
    QWidget::changeEvent(event);
}
