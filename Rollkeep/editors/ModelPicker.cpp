/*
 * Maps the rows of a combo box to model indexes and back. Subclasses hand in the texts through
 * setModelRows(); a row the user activates goes out through modelChosen(), and selectedModel()
 * then says which row to show. Changes made by the code run with signals blocked, so they do not
 * look like choices.
 */
#include "ModelPicker.h"

#include "WheelGuard.h"

#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QStylePainter>

ModelPicker::ModelPicker(const QString& title, QWidget* parent)
    : QComboBox(parent)
    , m_title(title)
{
    setAccessibleName(title);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    // The width hint follows twelve characters, not the longest model name.
    setMinimumContentsLength(12);
    WheelGuard::guard(this);
    // This path does not call the pure virtual selectedModel(), which a constructor must not
    // reach.
    setModelRows({}, std::nullopt);
    connect(this, &QComboBox::activated, this, &ModelPicker::rowActivated);
}

void ModelPicker::setInline(bool isInline)
{
    if (isInline == m_inline)
        return;
    m_inline = isInline;
    // Adding or dropping the divider shifts the model rows by one, so the selection is asked for
    // anew.
    rebuildRows(m_texts, selectedModel());
}

void ModelPicker::setModelRows(const QStringList& texts, std::optional<qsizetype> selected)
{
    // The same rows again (a notice that changed no model) leave the list
    // alone, open or not.
    if (texts == m_texts && count() > 0)
        selectModel(selected);
    else
        rebuildRows(texts, selected);
}

void ModelPicker::rebuildRows(const QStringList& texts, std::optional<qsizetype> selected)
{
    const QSignalBlocker blocker(this);
    m_texts = texts;
    clear();
    addItem(tr("From Filename"));
    if (!m_inline)
        insertSeparator(1);
    for (const QString& text : texts)
        addItem(text);
    selectModel(selected);
}

void ModelPicker::selectModel(std::optional<qsizetype> selected)
{
    const QSignalBlocker blocker(this);
    // With three texts, index 1 is row 3 below the divider and row 2 inline; index 3 is out of
    // range and clears the selection.
    if (!selected)
        setCurrentIndex(0);
    else if (*selected < 0 || *selected >= m_texts.size())
        setCurrentIndex(-1);
    else
        setCurrentIndex(firstModelRow() + int(*selected));
}

void ModelPicker::rowActivated(int row)
{
    if (row == 0)
        modelChosen(std::nullopt);
    else if (row >= firstModelRow())
        modelChosen(row - firstModelRow());
    // The box has already moved to the activated row; this puts it back on what the subclass now
    // reports.
    selectModel(selectedModel());
}

void ModelPicker::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    // The text is shortened to the edit field, which leaves out the arrow, and to what an icon
    // leaves of it.
    QRect room = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (!option.currentIcon.isNull())
        room.setLeft(room.left() + option.iconSize.width() + 4);
    // The style draws the label one pixel in from each side of the field.
    option.currentText = fontMetrics().elidedText(option.currentText, Qt::ElideRight, room.width() - 2);
    painter.drawControl(QStyle::CE_ComboBoxLabel, option);
}
