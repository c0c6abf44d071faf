#pragma once

#include <QHash>
#include <QList>
#include <QScrollArea>
#include <QSet>
#include <QString>

class QCheckBox;
class QVBoxLayout;

// The link toggles of an edit sheet's second tab: one section per make
// (its header the make, verbatim), and in each a toggle per model. Only a
// click or key press of the user reports a toggle; the states shown are
// those the host sets from the stored links. The list keeps the keyboard
// focus on the same toggle when it is built again.
class LinkList : public QScrollArea
{
    Q_OBJECT

public:
    struct Row
    {
        qint64 id = 0;
        QString title;
    };
    struct Section
    {
        QString header;
        QList<Row> rows;
    };

    explicit LinkList(QWidget* parent = nullptr);

    void setSections(const QList<Section>& sections);
    // The ids of the rows shown as linked.
    void setLinked(const QSet<qint64>& linked);

    QCheckBox* toggle(qint64 id) const { return m_toggles.value(id); }
    QStringList headers() const;

Q_SIGNALS:
    void toggled(qint64 id, bool on);

private:
    QList<Section> m_sections;
    QSet<qint64> m_linked;
    QHash<qint64, QCheckBox*> m_toggles;
    QWidget* m_content = nullptr;
};
