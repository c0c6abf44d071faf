#include "OnboardingHeader.h"

#include "RollkeepIcon.h"
#include "NamedColors.h"

#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace {

// The application's name in the title font, bold and italic, filled with a
// gradient of the accent colour.
class GradientTitle : public QWidget {
public:
    explicit GradientTitle(QWidget* parent)
        : QWidget(parent)
    {
        QFont title = font();
        title.setPointSizeF(title.pointSizeF() * 2.1);
        title.setBold(true);
        title.setItalic(true);
        setFont(title);
        setAccessibleName(text());
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }

    static QString text() { return QStringLiteral("Rollkeep"); }

    QSize sizeHint() const override
    {
        const QFontMetrics metrics(font());
        return {metrics.horizontalAdvance(text()) + 8, metrics.height()};
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QFontMetrics metrics(font());
        const int width = metrics.horizontalAdvance(text());
        const QPointF origin((this->width() - width) / 2.0, metrics.ascent());
        QPainterPath path;
        path.addText(origin, font(), text());
        const QColor accent = accentColor(palette());
        QLinearGradient gradient(0, 0, 0, height());
        gradient.setColorAt(0, accent.lighter(135));
        gradient.setColorAt(1, accent);
        painter.fillPath(path, gradient);
    }
};

} // namespace

OnboardingHeader::OnboardingHeader(bool withImage, QWidget* parent)
    : QWidget(parent)
    , m_withImage(withImage)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);

    if (withImage) {
        auto* icon = new QLabel(this);
        icon->setPixmap(rollkeepIcon().pixmap(QSize(128, 128), devicePixelRatioF()));
        icon->setFixedSize(128, 128);
        icon->setAlignment(Qt::AlignCenter);
        icon->setAccessibleName(tr("Rollkeep icon"));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
    }

    auto* welcome = new QLabel(tr("Welcome to"), this);
    QFont title2 = welcome->font();
    title2.setPointSizeF(title2.pointSizeF() * 1.4);
    welcome->setFont(title2);
    welcome->setAlignment(Qt::AlignHCenter);
    layout->addWidget(welcome, 0, Qt::AlignHCenter);
    layout->addWidget(new GradientTitle(this), 0, Qt::AlignHCenter);

    // The icon's room goes with it, so the two texts fill the smaller band.
    setFixedHeight(withImage ? 200 : 85);
}
