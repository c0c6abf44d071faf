/*
 * Lays one photo's picture over the whole widget and stacks a text block above its corner. A new
 * record enters through setPhoto(), which rebuilds the picture only for another file but rewrites
 * the text each time. The picture reports back through a binding to setLoaded(), whose flag is one
 * of the conditions showsBurnIn() combines. setPhoto(), setMetadataBurnIn() and setLoaded() each
 * apply that answer to the text block again.
 */
#include "PhotoView.h"

#include "ApertureFormat.h"
#include "FocalLengthFormat.h"
#include "NamedColors.h"
#include "ShutterSpeedFormat.h"
#include "ThumbnailImage.h"
#include "ViewSupport.h"

#include <QFontDatabase>
#include <QGraphicsDropShadowEffect>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

namespace {

constexpr qint64 pictureSize = 1200;
constexpr qreal placeholderPadding = 24;
constexpr int burnInPadding = 12;

const QColor glow(255, 149, 0);

// An orange glow of the given radius around whatever the widget draws.
void addGlow(QWidget* widget, qreal radius)
{
    // A widget holds one graphics effect and setting another deletes the first, so the two glows
    // need two widgets. The blur is twice the radius: 5 gives 10.
    auto* shadow = new QGraphicsDropShadowEffect(widget);
    shadow->setColor(glow);
    shadow->setOffset(0, 0);
    shadow->setBlurRadius(2 * radius);
    widget->setGraphicsEffect(shadow);
}

} // namespace

PhotoView::PhotoView(const PhotoMetadata& photo, QWidget* parent)
    : QWidget(parent)
    , m_photo(photo)
    , m_image(nullptr)
    , m_burnIn(new QWidget(this))
    , m_burnInText(new QLabel(m_burnIn))
{
    // The burn-in widgets exist by now, as setLoaded(), which the binding calls, uses them.
    makeImage();

    // Two glows, as two nested effects: a tight one on the text, a wide one
    // on its container.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPointSizeF(captionFont(this->font()).pointSizeF());
    m_burnInText->setFont(font);
    // Descriptions holding markup characters are shown as they are; the default format would guess
    // at rich text.
    m_burnInText->setTextFormat(Qt::PlainText);
    m_burnInText->setAlignment(Qt::AlignRight | Qt::AlignBottom);
    m_burnInText->setStyleSheet(QStringLiteral("color: white; background: transparent;"));
    m_burnInText->setText(burnInLines(photo).join(QLatin1Char('\n')));
    addGlow(m_burnInText, 1);
    auto* box = new QVBoxLayout(m_burnIn);
    box->setContentsMargins(0, 0, 0, 0);
    box->addWidget(m_burnInText);
    addGlow(m_burnIn, 5);
    m_burnIn->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_burnIn->hide();
}

void PhotoView::makeImage()
{
    delete m_image;
    // Cleared directly, not through setLoaded(), so the burn-in stays visible until the caller
    // applies showsBurnIn() again.
    m_isLoaded = false;
    m_image = new ThumbnailImage(m_photo.url, m_photo.id, pictureSize, true,
        Binding<bool>([this] { return m_isLoaded; }, [this](const bool& loaded) { setLoaded(loaded); }),
        this);
    m_image->setPlaceholderColor(accentColor(palette()));
    m_image->setPlaceholderPadding(placeholderPadding);
    m_image->setGeometry(rect());
    // A new child is stacked above its siblings and would cover the burn-in. One added to a
    // visible parent also stays hidden until shown.
    m_image->lower();
    m_image->show();
}

void PhotoView::setPhoto(const PhotoMetadata& photo)
{
    // Compared before m_photo is overwritten, after which the two would match.
    const bool otherFile = photo.url != m_photo.url || photo.id != m_photo.id;
    m_photo = photo;
    if (otherFile)
        makeImage();
    m_burnInText->setText(burnInLines(photo).join(QLatin1Char('\n')));
    m_burnIn->adjustSize();
    placeBurnIn();
    m_burnIn->setVisible(showsBurnIn());
}

QStringList PhotoView::burnInLines(const PhotoMetadata& photo)
{
    QStringList lines;
    if (photo.camera)
        lines.append(photo.camera->description());
    if (photo.lens)
        lines.append(photo.lens->description());
    if (photo.filmStock)
        lines.append(photo.filmStock->description());

    QStringList exposure;
    if (photo.filmStock)
        exposure.append(localized(QStringLiteral("ISO %1")).arg(photo.filmStock->speed));
    if (photo.shutterSpeed)
        exposure.append(ShutterSpeedFormat(true).format(*photo.shutterSpeed));
    if (photo.hasAperture())
        exposure.append(ApertureFormat(ApertureFormat::Style::fancy).format(photo.apertureValue()));
    if (photo.hasFocalLength())
        exposure.append(FocalLengthFormat().format(photo.focalLengthValue()));
    // A film of speed 400 with no other exposure value gives "ISO 400"; without any value no blank
    // line is added.
    if (!exposure.isEmpty())
        lines.append(exposure.join(QLatin1Char(' ')));

    if (photo.captureDate)
        lines.append(QLocale().toString(photo.captureDate->toLocalTime(), QLocale::ShortFormat));
    return lines;
}

void PhotoView::setMetadataBurnIn(bool show)
{
    m_metadataBurnIn = show;
    m_burnIn->setVisible(showsBurnIn());
}

bool PhotoView::showsBurnIn() const
{
    return m_isLoaded && m_metadataBurnIn && !m_burnInText->text().isEmpty();
}

void PhotoView::setLoaded(bool loaded)
{
    // Only the step from not loaded to loaded emits, once the burn-in is up to date. The signal's
    // name is qualified because the parameter hides it.
    const bool changed = loaded != m_isLoaded;
    m_isLoaded = loaded;
    m_burnIn->setVisible(showsBurnIn());
    if (changed && loaded)
        Q_EMIT PhotoView::loaded();
}

void PhotoView::placeBurnIn()
{
    // In an 800 by 600 view a 200 by 60 burn-in lands at 588, 528. In a view too small for it the
    // position turns negative, cutting off its left or top.
    const QSize size = m_burnIn->sizeHint();
    m_burnIn->setGeometry(width() - burnInPadding - size.width(), height() - burnInPadding - size.height(),
        size.width(), size.height());
}

void PhotoView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The picture and burn-in are in no layout of this widget, so both are placed by hand.
    m_image->setGeometry(rect());
    placeBurnIn();
}
