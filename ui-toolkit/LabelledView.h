#pragma once

#include <QWidget>

class QLabel;

// A control with a small dimmed caption under it (or over it) in place of the
// control's own label. Caption and control touch; `alignment` (left, centre
// or right) places them against each other. The title is a translation key.
class LabelledView : public QWidget {
    Q_OBJECT

public:
    LabelledView(QWidget* control, const QString& title, Qt::Alignment alignment, bool labelOnTop,
                 QWidget* parent = nullptr);

    QWidget* control() const { return m_control; }
    QLabel* caption() const { return m_caption; }

private:
    QWidget* m_control;
    QLabel* m_caption;
};

// The control with its caption under it, centred: for wide controls.
class WideLabelledView : public LabelledView {
    Q_OBJECT

public:
    WideLabelledView(const QString& title, QWidget* content, QWidget* parent = nullptr);
};

// The control with its caption under it (`labelled`) or over it (`labelledTop`).
LabelledView* labelled(QWidget* control, const QString& title, Qt::Alignment alignment = Qt::AlignHCenter);
LabelledView* labelledTop(QWidget* control, const QString& title, Qt::Alignment alignment = Qt::AlignHCenter);
