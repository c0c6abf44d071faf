/*
 * Shows check boxes under bold headers in a scrolling column, and reports the user's clicks by row
 * id. setSections builds the boxes anew, while setLinked only sets their check marks. The linked
 * ids are kept between calls, so the two may come in either order.
 */
#include "LinkList.h"

#include <QCheckBox>
#include <QLabel>
#include <QVBoxLayout>

LinkList::LinkList(QWidget* parent)
    : QScrollArea(parent)
{
    setWidgetResizable(true);
    setMinimumHeight(300);
    setSections({});
}

void LinkList::setSections(const QList<Section>& sections)
{
    QWidget* focused = m_content && m_content->isAncestorOf(focusWidget()) ? focusWidget() : nullptr;
    // Read before the old boxes are deleted. The id survives the rebuild where the pointer does
    // not; -1 means that no toggle had the focus, and the lookup at the end then finds no box.
    const qint64 focusedID = focused ? m_toggles.key(qobject_cast<QCheckBox*>(focused), -1) : -1;

    m_sections = sections;
    m_toggles.clear();
    m_content = new QWidget;
    auto* layout = new QVBoxLayout(m_content);
    for (const Section& section : sections) {
        auto* header = new QLabel(section.header);
        header->setTextFormat(Qt::PlainText);
        QFont bold = header->font();
        bold.setBold(true);
        header->setFont(bold);
        layout->addWidget(header);
        for (const Row& row : section.rows) {
            // Verbatim: an "&" in a model name is no shortcut mark.
            auto* toggle = new QCheckBox(QString(row.title).replace(u'&', QStringLiteral("&&")));
            toggle->setChecked(m_linked.contains(row.id));
            // clicked, unlike toggled, stays silent when setLinked changes a check mark, so
            // showing stored links never reports them as new choices.
            connect(toggle, &QCheckBox::clicked, this, [this, id = row.id](bool on) { Q_EMIT toggled(id, on); });
            m_toggles.insert(row.id, toggle);
            layout->addWidget(toggle);
        }
    }
    layout->addStretch();
    // The old content goes, and with it its toggles.
    setWidget(m_content);
    if (QCheckBox* again = m_toggles.value(focusedID))
        again->setFocus(Qt::OtherFocusReason);
}

void LinkList::setLinked(const QSet<qint64>& linked)
{
    m_linked = linked;
    for (auto it = m_toggles.cbegin(); it != m_toggles.cend(); ++it)
        it.value()->setChecked(linked.contains(it.key()));
}

QStringList LinkList::headers() const
{
    QStringList headers;
    for (const Section& section : m_sections)
        headers << section.header;
    return headers;
}
