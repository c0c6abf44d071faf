/*
 * Builds a static grid from a constant table: a symbol in the accent colour on the left, a bold
 * title over a smaller text on the right. The constructor does all the work, reading the colour,
 * the pixel ratio and the translations once.
 */
#include "OnboardingFeatureList.h"

#include "AppSymbols.h"
#include "NamedColors.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

struct Feature {
    const char16_t* symbol;
    const char* title;
    const char* text;
};

// QT_TRANSLATE_NOOP only marks the literals for extraction; the lookup happens in the
// constructor's tr(), so the context named here has to match the class name.
constexpr Feature features[] = {
    {u"text.viewfinder", QT_TRANSLATE_NOOP("OnboardingFeatureList", "Rich Camera Metadata"),
     QT_TRANSLATE_NOOP("OnboardingFeatureList", "EXIF info for your film photos")},
    {u"camera", QT_TRANSLATE_NOOP("OnboardingFeatureList", "Catalogue Your Collection"),
     QT_TRANSLATE_NOOP("OnboardingFeatureList", "Track your cameras, lenses, and film")},
    {u"film.roll.135", QT_TRANSLATE_NOOP("OnboardingFeatureList", "Know What's Loaded"),
     QT_TRANSLATE_NOOP("OnboardingFeatureList", "No more mystery cameras")},
    {u"clock.arrow.trianglehead.2.counterclockwise.rotate.90",
     QT_TRANSLATE_NOOP("OnboardingFeatureList", "Travel Through Time"),
     QT_TRANSLATE_NOOP("OnboardingFeatureList", "Automatically advance the shoot time")},
};

} // namespace

OnboardingFeatureList::OnboardingFeatureList(QWidget* parent)
    : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    grid->setVerticalSpacing(24);

    const QColor accent = accentColor(palette());
    int row = 0;
    for (const Feature& feature : features) {
        auto* image = new QLabel(this);
        // The size is in logical pixels: at a ratio of 2 the pixmap is asked for at 64 by 64
        // physical ones.
        image->setPixmap(appSymbolIcon(QString::fromUtf16(feature.symbol), accent)
                             .pixmap(QSize(32, 32), devicePixelRatioF()));
        image->setFixedWidth(32);
        image->setObjectName(QString::fromUtf16(feature.symbol));
        grid->addWidget(image, row, 0, Qt::AlignRight | Qt::AlignVCenter);

        // Created without a parent, since addLayout() below hands it to the grid; the labels
        // belong to this widget.
        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        auto* title = new QLabel(tr(feature.title), this);
        QFont headline = title->font();
        headline.setBold(true);
        title->setFont(headline);
        auto* text = new QLabel(tr(feature.text), this);
        QFont subheadline = text->font();
        // Scales from the label's own font, so 10 pt becomes 9.2 pt.
        subheadline.setPointSizeF(subheadline.pointSizeF() * 0.92);
        text->setFont(subheadline);
        texts->addWidget(title);
        texts->addWidget(text);
        grid->addLayout(texts, row, 1, Qt::AlignLeft | Qt::AlignVCenter);
        ++row;
    }
}
