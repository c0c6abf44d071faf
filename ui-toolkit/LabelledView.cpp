/*
 * Stacks a control and a dimmed caption in one column without spacing, after blanking the text the
 * control would draw itself. The LabelledView constructor does all the work; WideLabelledView,
 * labelled() and labelledTop() only fix some of its arguments. The caption is created without a
 * parent and gets one from the column layout.
 */
#include "LabelledView.h"

#include "ForegroundStyle.h"
#include "ViewSupport.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The caption replaces the built-in titles of toggles inside the control; the
// title stays as the toggle's accessible name.
void hideOwnLabel(QAbstractButton* button)
{
    if (button->text().isEmpty())
        return;
    // Must come before the text is cleared, since the name is copied from it; a name the caller
    // has already set is kept.
    if (button->accessibleName().isEmpty())
        button->setAccessibleName(button->text());
    button->setText(QString());
}

void hideControlLabels(QWidget* control)
{
    QList<QAbstractButton*> toggles;
    // findChildren() returns descendants only, so a control that is itself a toggle has to be
    // added here.
    if (qobject_cast<QCheckBox*>(control) || qobject_cast<QRadioButton*>(control))
        toggles.append(static_cast<QAbstractButton*>(control));
    for (QCheckBox* box : control->findChildren<QCheckBox*>())
        toggles.append(box);
    for (QRadioButton* radio : control->findChildren<QRadioButton*>())
        toggles.append(radio);
    for (QAbstractButton* toggle : toggles)
        hideOwnLabel(toggle);
    // Only the control's own group title is cleared; group boxes nested inside it keep theirs.
    if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(QString());
}

} // namespace

LabelledView::LabelledView(QWidget* control, const QString& title, Qt::Alignment alignment, bool labelOnTop,
                           QWidget* parent)
    : QWidget(parent), m_control(control), m_caption(new QLabel(localized(title)))
{
    // Vertical bits are dropped: Qt::AlignLeft | Qt::AlignTop gives Qt::AlignLeft, and an
    // alignment without a horizontal bit gives the centre.
    const Qt::Alignment horizontal = alignment & Qt::AlignHorizontal_Mask ? alignment & Qt::AlignHorizontal_Mask
                                                                           : Qt::AlignHCenter;
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setFont(captionFont(font()));
    QPalette dimmed = m_caption->palette();
    // Multiplies the text colour's alpha by 0.6, so a second call on the same palette would take
    // opaque text down to 0.36.
    applyForegroundLevel(dimmed, ForegroundLevel::secondary);
    m_caption->setPalette(dimmed);
    hideControlLabels(control);
    // The caption labels the control for a screen reader too: a combo box
    // there is otherwise known by its current entry alone.
    m_caption->setBuddy(control);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // The column stacks widgets in the order they are added, so the caption goes in either before
    // or after the control.
    if (labelOnTop)
        column->addWidget(m_caption, 0, horizontal);
    column->addWidget(control, 0, placement(control, horizontal));
    if (!labelOnTop)
        column->addWidget(m_caption, 0, horizontal);
}

WideLabelledView::WideLabelledView(const QString& title, QWidget* content, QWidget* parent)
    : LabelledView(content, title, Qt::AlignHCenter, false, parent)
{
}

LabelledView* labelled(QWidget* control, const QString& title, Qt::Alignment alignment)
{
    return new LabelledView(control, title, alignment, false);
}

LabelledView* labelledTop(QWidget* control, const QString& title, Qt::Alignment alignment)
{
    return new LabelledView(control, title, alignment, true);
}
