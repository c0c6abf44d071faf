/*
 * Keeps the whole text in m_fullText and gives QLabel a copy that fits. Changes of text, hint,
 * size, font or style, and the first showing, all lead to elide(), which picks both the visible
 * text and the tooltip. The width hints are measured from the whole text, so a shortened label can
 * still report the room it would like.
 */
#include "ElidedLabel.h"

#include <QEvent>
#include <QTextDocument>

namespace {

// A tooltip holding markup would be drawn as rich text; a name is shown as typed.
QString plainToolTip(const QString& text)
{
    return Qt::mightBeRichText(text) ? Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal) : text;
}

// The fewest characters kept on each side of the ellipsis in the minimum width.
constexpr int keptCharacters = 4;

} // namespace

ElidedLabel::ElidedLabel(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
}

void ElidedLabel::setFullText(const QString& text)
{
    m_fullText = text;
    elide();
    // The hints depend on the whole text, which can change while the elided text stays the same,
    // so the layout is told here.
    updateGeometry();
}

void ElidedLabel::setHint(const QString& hint)
{
    m_hint = hint;
    elide();
}

QSize ElidedLabel::sizeHint() const
{
    const QMargins margins = contentsMargins();
    return QSize(fontMetrics().horizontalAdvance(m_fullText) + margins.left() + margins.right() + 2 * margin(),
                 QLabel::sizeHint().height());
}

QSize ElidedLabel::minimumSizeHint() const
{
    const QString sample = m_fullText.left(keptCharacters) + QChar(0x2026) + m_fullText.right(keptCharacters);
    // Nine characters "ABCDEFGHI" are measured as "ABCD…FGHI"; eight or fewer are measured whole.
    const int sampleWidth = fontMetrics().horizontalAdvance(m_fullText.size() > 2 * keptCharacters ? sample : m_fullText);
    const QMargins margins = contentsMargins();
    return QSize(sampleWidth + margins.left() + margins.right() + 2 * margin(), QLabel::minimumSizeHint().height());
}

void ElidedLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    elide();
}

void ElidedLabel::showEvent(QShowEvent* event)
{
    QLabel::showEvent(event);
    elide();
}

void ElidedLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        elide();
}

void ElidedLabel::elide()
{
    const int room = contentsRect().width() - 2 * margin();
    const QString shown
        = isVisible() ? fontMetrics().elidedText(m_fullText, Qt::ElideMiddle, qMax(room, 0)) : m_fullText;
    // Setting a text makes QLabel ask for a new layout, which may resize it and lead back here, so
    // an unchanged text is skipped.
    if (shown != text())
        setText(shown);
    if (shown == m_fullText)
        setToolTip(m_hint);
    else
        setToolTip(plainToolTip(m_hint.isEmpty() ? m_fullText : m_fullText + u'\n' + m_hint));
}
