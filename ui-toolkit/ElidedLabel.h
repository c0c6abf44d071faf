#pragma once

#include <QLabel>

// A one-line plain-text label that never asks for more width than a few
// characters: a text longer than the room it gets is shown with its middle
// left out ("Fomapan200200 Nik…f/3.3-4.5"), and its tooltip then gives the
// whole text, above the label's own hint when it has one. Until it is first
// shown, it has no width of its own and holds the whole text.
class ElidedLabel : public QLabel {
    Q_OBJECT

public:
    explicit ElidedLabel(QWidget* parent = nullptr);

    QString fullText() const { return m_fullText; }
    void setFullText(const QString& text);
    // The tooltip shown while the whole text fits.
    void setHint(const QString& hint);
    bool isElided() const { return text() != m_fullText; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void elide();

    QString m_fullText;
    QString m_hint;
};
