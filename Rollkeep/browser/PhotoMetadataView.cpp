#include "PhotoMetadataView.h"

#include "ApertureField.h"
#include "AppContext.h"
#include "AppSymbols.h"
#include "CameraPicker.h"
#include "FilmDatePicker.h"
#include "FilmStockPicker.h"
#include "FocalLengthField.h"
#include "ForegroundStyle.h"
#include "LabelledView.h"
#include "LensPicker.h"
#include "PhotoView.h"
#include "ShutterSpeedField.h"
#include "UserDefaults.h"
#include "ViewSupport.h"

#include <QContextMenuEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int padding = 12;
constexpr int placeholderSymbolSize = 48;

} // namespace

// One control of the panel: made from the photo, and made again when a value
// it shows differs in a new record of the photo.
struct PhotoMetadataView::Control
{
    QBoxLayout* row;
    QWidget* widget;
    std::function<QWidget*(const PhotoMetadata&)> make;
    std::function<bool(const PhotoMetadata&, const PhotoMetadata&)> shows;
};

PhotoMetadataView::PhotoMetadataView(AppContext& context, std::optional<qint64> photoID, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_query(new QueryBinding<PhotoMetadata::MetadataQuery>(context.database, { photoID }, this))
    , m_pages(new QStackedLayout(this))
    , m_placeholder(new QLabel(this))
{
    setFixedSize(contentWidth, contentHeight);
    auto* symbol = static_cast<QLabel*>(m_placeholder);
    symbol->setAlignment(Qt::AlignCenter);
    symbol->setPixmap(appSymbolIcon(QStringLiteral("camera.metering.center.weighted.average"),
        foregroundColor(palette(), ForegroundLevel::secondary))
                          .pixmap(placeholderSymbolSize, placeholderSymbolSize));
    m_pages->addWidget(m_placeholder);

    connect(m_query, &QueryBindingBase::resultDelivered, this, &PhotoMetadataView::recordDelivered);
    connect(&context.defaults, &UserDefaults::viewerBackgroundColorChanged, this,
        &PhotoMetadataView::applyBackground);
    connect(&context.defaults, &UserDefaults::showViewControlsChanged, this,
        &PhotoMetadataView::applyShowControls);
}

PhotoMetadataView::~PhotoMetadataView() = default;

bool PhotoMetadataView::showsPlaceholder() const
{
    return m_pages->currentWidget() == m_placeholder;
}

QString PhotoMetadataView::title() const
{
    return m_shown ? m_shown->filename : QString();
}

QString PhotoMetadataView::subtitle() const
{
    return m_shown ? m_shown->filmRoll.name : QString();
}

void PhotoMetadataView::recordDelivered()
{
    const std::optional<PhotoMetadata>& record = m_query->value().record();
    if (!record) {
        m_pages->setCurrentWidget(m_placeholder);
        return;
    }
    if (m_shown == record)
        return;
    if (!m_photoPage)
        buildPhotoPage(*record);
    else
        updateControls(*m_shown, *record);
    m_shown = record;
    m_photoView->setPhoto(*record);
    setWindowTitle(subtitle().isEmpty() ? title() : title() + QStringLiteral(" — ") + subtitle());
    Q_EMIT metadataShown();
}

void PhotoMetadataView::buildPhotoPage(const PhotoMetadata& photo)
{
    m_photoPage = new QWidget(this);
    auto* column = new QVBoxLayout(m_photoPage);
    column->setContentsMargins(padding, padding, padding, padding);

    m_picture = new QWidget(m_photoPage);
    m_picture->setFixedSize(pictureSide, pictureSide);
    m_picture->setAutoFillBackground(true);
    auto* pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_photoView = new PhotoView(photo, m_picture);
    pictureLayout->addWidget(m_photoView);
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    column->addStretch(1);

    m_controls = new QWidget(m_photoPage);
    auto* panel = new QVBoxLayout(m_controls);
    panel->setContentsMargins(0, 0, 0, 0);
    auto* models = new QHBoxLayout();
    auto* exposure = new QHBoxLayout();
    auto* date = new QHBoxLayout();
    for (QBoxLayout* row : { models, exposure, date }) {
        panel->addLayout(row);
        row->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    column->addWidget(m_controls);

    AppContext& context = m_context;
    QWidget* owner = m_controls;
    const auto labelled = [owner](QWidget* control, const QString& title) {
        return new LabelledView(control, title, Qt::AlignHCenter, false, owner);
    };
    m_controlSlots = {
        { models, nullptr,
            [=, &context](const PhotoMetadata& p) {
                return labelled(new FilmStockPicker(context, p), QStringLiteral("Film Stock"));
            },
            [](const PhotoMetadata& a, const PhotoMetadata& b) { return a.filmStock == b.filmStock; } },
        { models, nullptr,
            [=, &context](const PhotoMetadata& p) {
                return labelled(new CameraPicker(context, p), QStringLiteral("Camera"));
            },
            [](const PhotoMetadata& a, const PhotoMetadata& b) { return a.camera == b.camera; } },
        // The lens list is the photo's camera's: another camera, another picker.
        { models, nullptr,
            [=, &context](const PhotoMetadata& p) {
                return labelled(new LensPicker(context, p), QStringLiteral("Lens"));
            },
            [](const PhotoMetadata& a, const PhotoMetadata& b) {
                return a.lens == b.lens && a.camera == b.camera;
            } },
        { exposure, nullptr,
            [&context, owner](const PhotoMetadata& p) { return new FocalLengthField(context, p, owner); },
            [](const PhotoMetadata& a, const PhotoMetadata& b) {
                return a.focalLength == b.focalLength && a.lens == b.lens;
            } },
        { exposure, nullptr,
            [&context, owner](const PhotoMetadata& p) { return new ShutterSpeedField(context, p, owner); },
            [](const PhotoMetadata& a, const PhotoMetadata& b) { return a.shutterSpeed == b.shutterSpeed; } },
        { exposure, nullptr,
            [&context, owner](const PhotoMetadata& p) { return new ApertureField(context, p, owner); },
            [](const PhotoMetadata& a, const PhotoMetadata& b) {
                return a.aperture == b.aperture && a.lens == b.lens;
            } },
        // One date picker per photo: it keeps the date it shows in full.
        { date, nullptr,
            [&context, owner](const PhotoMetadata& p) { return new FilmDatePicker(context, p, owner); },
            [](const PhotoMetadata&, const PhotoMetadata&) { return true; } },
    };
    for (Control& control : m_controlSlots) {
        control.widget = control.make(photo);
        control.row->addWidget(control.widget);
    }

    m_pages->addWidget(m_photoPage);
    m_pages->setCurrentWidget(m_photoPage);
    applyBackground();
    applyShowControls();
}

void PhotoMetadataView::updateControls(const PhotoMetadata& previous, const PhotoMetadata& photo)
{
    for (Control& control : m_controlSlots) {
        if (control.shows(previous, photo))
            continue;
        QWidget* old = control.widget;
        const bool hadFocus = old->isAncestorOf(focusWidget()) || old == focusWidget();
        control.widget = control.make(photo);
        delete control.row->replaceWidget(old, control.widget);
        old->hide();
        old->deleteLater();
        if (hadFocus)
            control.widget->setFocus();
    }
}

void PhotoMetadataView::applyBackground()
{
    if (!m_picture)
        return;
    QPalette colours = m_picture->palette();
    colours.setColor(QPalette::Window, color(m_context.defaults.viewerBackgroundColor()));
    m_picture->setPalette(colours);
}

void PhotoMetadataView::applyShowControls()
{
    if (m_controls)
        m_controls->setVisible(m_context.defaults.showViewControls());
}

void PhotoMetadataView::contextMenuEvent(QContextMenuEvent* event)
{
    if (showsPlaceholder())
        return;
    QMenu menu(this);
    QAction* toggle = menu.addAction(localized(QStringLiteral("Show Controls")));
    toggle->setCheckable(true);
    toggle->setChecked(m_context.defaults.showViewControls());
    connect(toggle, &QAction::toggled, &m_context.defaults, &UserDefaults::setShowViewControls);
    menu.exec(event->globalPos());
    event->accept();
}
