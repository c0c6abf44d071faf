#pragma once

#include <QWidget>

class QGridLayout;
class QLabel;

// A control with its label to the left, the two aligned against each other
// by `verticalAlignment` (top, centre, bottom or baseline).
class FormLabelRow : public QWidget {
    Q_OBJECT

public:
    FormLabelRow(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment, QWidget* parent = nullptr);

    QWidget* label() const { return m_label; }
    QWidget* control() const { return m_control; }

private:
    QWidget* m_label;
    QWidget* m_control;
};

// A label made from `text` shown as written: never looked up as a translation
// key, never read as markup.
QLabel* verbatimLabel(const QString& text, QWidget* parent = nullptr);

// `control` with `label` beside it.
FormLabelRow* formLabel(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment = Qt::AlignVCenter);
FormLabelRow* formLabel(QWidget* control, const QString& label, Qt::Alignment verticalAlignment = Qt::AlignVCenter);

// A column of labelled controls in which the controls' leading edges line
// up, whatever the widths of the labels; the labels hang to the left of that
// line, each right beside its control.
class FormLabelColumn : public QWidget {
    Q_OBJECT

public:
    explicit FormLabelColumn(QWidget* parent = nullptr);

    void addRow(QWidget* control, QWidget* label, Qt::Alignment verticalAlignment = Qt::AlignVCenter);
    void addRow(QWidget* control, const QString& label, Qt::Alignment verticalAlignment = Qt::AlignVCenter);

private:
    QGridLayout* m_grid;
};
