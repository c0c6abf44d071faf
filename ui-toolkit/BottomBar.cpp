/*
 * Stacks a divider over a fixed-height band that holds one content widget. Both constructors end
 * in build(), which needs m_content set beforehand. The status-text form makes its own label as
 * content and fills it through setSelectionCounts(), which callers use again when the selection
 * changes.
 */
#include "BottomBar.h"

#include "ForegroundStyle.h"
#include "ViewSupport.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

BottomBar::BottomBar(QWidget* content, QWidget* parent) : QWidget(parent), m_content(content)
{
    build();
}

BottomBar::BottomBar(qint64 selectedCount, qint64 totalCount, TextMaker selected, TextMaker emptySelection,
                     QWidget* parent)
    : QWidget(parent),
      m_content(new QLabel),
      m_selected(std::move(selected)),
      m_emptySelection(std::move(emptySelection))
{
    // The label has no parent yet; adding it to the band's layout in build() gives it one.
    m_text = static_cast<QLabel*>(m_content);
    m_text->setTextFormat(Qt::PlainText);
    build();
    setSelectionCounts(selectedCount, totalCount);
}

void BottomBar::setSelectionCounts(qint64 selectedCount, qint64 /*totalCount*/)
{
    // Null when the caller supplied the content, and then there are no makers to call either.
    if (!m_text)
        return;
    m_text->setText(selectedCount != 0 ? m_selected() : m_emptySelection());
}

void BottomBar::build()
{
    QPalette dimmed = palette();
    applyForegroundLevel(dimmed, ForegroundLevel::secondary);
    setPalette(dimmed);
    setBackgroundRole(QPalette::Window);
    setAutoFillBackground(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeDivider(this));

    auto* band = new QWidget(this);
    band->setFixedHeight(contentHeight);
    auto* row = new QHBoxLayout(band);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    applySmallControlSize(m_content);
    row->addWidget(m_content, 0, placement(m_content, Qt::AlignCenter));
    column->addWidget(band);
}
