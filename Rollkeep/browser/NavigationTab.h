#pragma once

#include <QToolButton>

// One tab of an icon tab strip: an icon-only button standing for one value
// (`item`). The tab of the selected value draws its symbol filled, in the
// accent colour; the others draw it outlined, dimmed. Its title is the
// button's accessible name; its help text the tooltip.
class NavigationTab : public QToolButton
{
    Q_OBJECT

public:
    NavigationTab(const QString& title, const QString& image, int item, const QString& helpText,
                  QWidget* parent = nullptr);

    int item() const { return m_item; }
    const QString& title() const { return m_title; }
    const QString& image() const { return m_image; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void updateIcon();

    QString m_title;
    QString m_image;
    int m_item;
};
