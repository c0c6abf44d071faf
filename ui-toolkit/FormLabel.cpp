/*
 * Builds form rows out of a label and a control, either one pair in a horizontal layout or many
 * pairs sharing a grid. The overloads that take text wrap it with verbatimLabel() and hand over to
 * the same layout code as the widget versions. The layouts give the added widgets their parent.
 */
#include "FormLabel.h"

#include "ViewSupport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>

namespace {

Qt::Alignment vertical(Qt::Alignment alignment)
{
    // Horizontal bits are dropped because the callers choose the side themselves; with no vertical
    // bit left, as for plain Qt::AlignRight, the result is Qt::AlignVCenter.
    const Qt::Alignment v = alignment & (Qt::AlignVertical_Mask | Qt::AlignBaseline);
    return v ? v : Qt::AlignVCenter;
}

} // namespace

QLabel* verbatimLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

FormLabelRow::FormLabelRow(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment, QWidget* parent)
    : QWidget(parent), m_label(label), m_control(control)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(label, 0, vertical(verticalAlignment));
    row->addWidget(control, 1, placement(control, vertical(verticalAlignment) | Qt::AlignLeft));
}

FormLabelRow* formLabel(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment)
{
    return new FormLabelRow(control, label, verticalAlignment);
}

FormLabelRow* formLabel(QWidget* control, const QString& label, Qt::Alignment verticalAlignment)
{
    return new FormLabelRow(control, verbatimLabel(label), verticalAlignment);
}

FormLabelColumn::FormLabelColumn(QWidget* parent) : QWidget(parent), m_grid(new QGridLayout(this))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(1, 1);
}

void FormLabelColumn::addRow(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment)
{
    // An empty grid already reports one row, so the first pair is recognised by the empty cell and
    // gets row 0; after that a rowCount() of 1 gives row 1, and 2 gives row 2.
    const int row = m_grid->rowCount() == 1 && !m_grid->itemAtPosition(0, 0) ? 0 : m_grid->rowCount();
    m_grid->addWidget(label, row, 0, Qt::AlignRight | vertical(verticalAlignment));
    m_grid->addWidget(control, row, 1, placement(control, Qt::AlignLeft | vertical(verticalAlignment)));
}

void FormLabelColumn::addRow(QWidget* control, const QString& label, Qt::Alignment verticalAlignment)
{
    addRow(control, verbatimLabel(label), verticalAlignment);
}
