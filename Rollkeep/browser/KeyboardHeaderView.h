#pragma once

#include <QHeaderView>

// A table header the keyboard can work: Tab reaches it, Left and Right (Home
// and End) move between its sections, and Space or Return clicks the focused
// one, as the mouse would.
class KeyboardHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    explicit KeyboardHeaderView(Qt::Orientation orientation, QWidget* parent = nullptr);

    // The logical index of the section the keyboard is on, or -1 before any.
    int focusedSection() const { return m_focused; }

Q_SIGNALS:
    // The keyboard moved to another section, which the view should bring
    // into sight.
    void sectionFocused(int logicalIndex);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    void focusVisualIndex(int visualIndex, int step);

    int m_focused = -1;
};
