/*
 * Turns typed text into an optional number and back for one text field, and passes committed
 * values on through the binding. A commit from the text field leads to commit(), which parses,
 * writes and then takes the value back from the binding; a cancelled edit leads to reload(). Both
 * end in showValue(), which formats m_localValue, so that member has to be refreshed first.
 * Formatting and parsing are pure virtual, so the constructor cannot show the value and leaves the
 * text blank.
 */
#include "ExposureValueField.h"

#include "CommittingLineEdit.h"
#include "LabelledView.h"

#include <QEvent>
#include <QHash>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>

ExposureValueField::ExposureValueField(
    const QString& title, ExposureBinding value, EmptyText emptyText, QWidget* parent)
    : QWidget(parent)
    , m_value(std::move(value))
    , m_localValue(m_value.value())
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
    connect(m_textField, &CommittingLineEdit::editCancelled, this, &ExposureValueField::reload);
}

void ExposureValueField::showValue()
{
    // Guards the user's typing: while the text counts as edited, neither this nor reload()
    // replaces it.
    if (m_textField->isEdited())
        return;
    m_textField->showText(m_localValue ? formatValue(*m_localValue) : QString());
}

void ExposureValueField::reload()
{
    if (m_textField->isEdited())
        return;
    m_localValue = m_value.value();
    showValue();
}

void ExposureValueField::setValueBinding(ExposureBinding value)
{
    m_value = std::move(value);
    reload();
}

void ExposureValueField::setPrompt(const QString& prompt)
{
    m_textField->setPlaceholderText(prompt);
    // Wide enough for the whole prompt (a lens's range).
    const QMargins margins = m_textField->textMargins() + m_textField->contentsMargins();
    const int promptWidth = m_textField->fontMetrics().horizontalAdvance(prompt) + margins.left() + margins.right()
        + 2 * m_textField->style()->pixelMetric(QStyle::PM_DefaultFrameWidth) + 4;
    // An empty prompt drops the minimum to 0, or the field would stay as wide as an earlier,
    // longer prompt needed.
    m_textField->setMinimumWidth(prompt.isEmpty() ? 0 : promptWidth);
}

void ExposureValueField::setTextFieldEnabled(bool enabled)
{
    m_textField->setEnabled(enabled);
}

std::optional<std::optional<double>> ExposureValueField::valueOfText(const QString& text) const
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty()) {
        if (m_emptyText == EmptyText::clears)
            return std::optional<double>();
        return std::nullopt;
    }
    // An empty parse result must not be returned as it is: wrapped in the outer optional it would
    // count as a given but absent value, and commit() would clear the records instead of refusing
    // the text.
    if (const std::optional<double> parsed = parseText(trimmed))
        return parsed;
    return std::nullopt;
}

bool ExposureValueField::showsAs(const std::optional<double>& stored, const std::optional<double>& value) const
{
    if (stored == value)
        return true;
    if (!stored || !value)
        return false;
    // Only the stored side takes the round trip, since the other value has already come from the
    // parser. A stored value whose text does not parse back counts as different and is written
    // over.
    return valueOfText(formatValue(*stored)) == value;
}

void ExposureValueField::commit()
{
    const std::optional<std::optional<double>> typed = valueOfText(m_textField->text());
    if (!typed) {
        m_textField->refuse();
        reload();
        return;
    }
    // Many photos share a few values: each is judged once.
    auto judged = std::make_shared<QHash<double, bool>>();
    const std::optional<double> value = *typed;
    // The function answers whether a record already holds the value. The cache sits behind a
    // shared pointer so that copies of the function share it. An absent stored value is settled
    // before the lookup, because the key is a plain double.
    m_value.write(value, [this, value, judged](const std::optional<double>& stored) {
        if (!stored)
            return !value;
        const auto known = judged->constFind(*stored);
        if (known != judged->cend())
            return *known;
        return *judged->insert(*stored, showsAs(stored, value));
    });
    // The value as written; a write the catalogue refused leaves the stored
    // value, which the field then shows instead of the rejected one.
    m_localValue = m_value.value();
    showValue();
}

void ExposureValueField::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LocaleChange)
        showValue();
    QWidget::changeEvent(event);
}
