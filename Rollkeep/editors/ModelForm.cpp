/*
 * Builds form rows from pairs of closures, so the form keeps no copy of the record. A row's read
 * closure is registered through onRefresh(), and its write closure runs when the user types. After
 * a write, refresh() runs the registered closures in the order the rows were added, which brings
 * dependent rows up to date.
 */
#include "ModelForm.h"

#include "ForegroundStyle.h"
#include "NilStringFormat.h"
#include "ViewSupport.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

namespace {

void showText(QLineEdit* field, const QString& text)
{
    // Only a real difference is set, so the cursor of a field being typed
    // in stays where it is.
    if (field->text() != text)
        field->setText(text);
}

} // namespace

ModelForm::ModelForm(QWidget* parent)
    : QWidget(parent)
    , m_form(new QFormLayout(this))
{
    m_form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    m_form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
}

void ModelForm::refresh()
{
    for (const auto& show : m_shows)
        show();
}

void ModelForm::onRefresh(std::function<void()> show)
{
    // The first call fills the row as it is built, and has to come before the move, which gives
    // the closure away.
    show();
    m_shows << std::move(show);
}

void ModelForm::addWideRow(QWidget* widget)
{
    m_form->addRow(widget);
}

void ModelForm::addSpacing()
{
    auto* space = new QWidget;
    space->setFixedHeight(style()->pixelMetric(QStyle::PM_LayoutVerticalSpacing));
    // addRow() takes the parentless widget into the form, which then owns it.
    m_form->addRow(space);
}

QLineEdit* ModelForm::addTextRow(
    const QString& title, std::function<QString()> read, std::function<void(const QString&)> write)
{
    auto* field = new QLineEdit;
    field->setAccessibleName(title);
    m_form->addRow(localized(title), field);
    // textEdited, unlike textChanged, is not emitted by setText(), so the refresh after a write
    // cannot come back as another edit.
    connect(field, &QLineEdit::textEdited, this, [this, write](const QString& text) {
        write(text);
        refresh();
    });
    onRefresh([field, read] { showText(field, read()); });
    return field;
}

QLineEdit* ModelForm::addOptionalTextRow(const QString& title, std::function<std::optional<QString>()> read,
    std::function<void(const std::optional<QString>&)> write)
{
    auto* field = new QLineEdit;
    field->setAccessibleName(title);
    m_form->addRow(localized(title), field);
    connect(field, &QLineEdit::textEdited, this, [this, write](const QString& text) {
        write(NilStringFormat().parseStrategy.parse(text));
        refresh();
    });
    onRefresh([field, read] { showText(field, NilStringFormat().format(read())); });
    return field;
}

QLineEdit* ModelForm::addFilenameRows(const QString& explanation, std::function<std::optional<QString>()> read,
    std::function<void(const std::optional<QString>&)> write, std::function<QString()> defaultFilename)
{
    addWideRow(makeDivider());
    QLineEdit* field = addOptionalTextRow(QStringLiteral("Filename:"), std::move(read), std::move(write));
    // A second closure on the same field: the prompt is worked out again after an edit to any text
    // row, and shows while the field is empty.
    onRefresh([field, defaultFilename] { field->setPlaceholderText(defaultFilename()); });

    auto* caption = new QLabel(localized(explanation));
    caption->setTextFormat(Qt::PlainText);
    caption->setWordWrap(true);
    caption->setFont(captionFont(caption->font()));
    QPalette dimmed = caption->palette();
    applyForegroundLevel(dimmed, ForegroundLevel::secondary);
    caption->setPalette(dimmed);
    // The empty label keeps the caption in the field column, under the file name.
    m_form->addRow(QString(), caption);
    return field;
}
