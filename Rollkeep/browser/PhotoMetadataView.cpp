/*
 * Shows one observed photo on a two-page stack: a placeholder, and a page with the picture above
 * its controls. Deliveries of the query run through recordDelivered(), which builds the photo page
 * from the first record and hands later ones to the widgets already there. Until that first record
 * the page's pointers are null, so the slots for the settings test them before use. Edits do not
 * come back from the controls directly: they reach the view as a new delivery of the query.
 */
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
    // The first widget added to a stacked layout becomes its current one, so the placeholder shows
    // until a record arrives.
    m_pages->addWidget(m_placeholder);

    connect(m_query, &QueryBindingBase::resultDelivered, this, &PhotoMetadataView::recordDelivered);
    // Both settings can change before the page exists; their slots then do nothing, and
    // buildPhotoPage() runs them itself once the widgets are there.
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
    // A delivery equal to the record on show ends here: no control is set again and
    // metadataShown() is not emitted.
    if (m_shown == record)
        return;
    if (!m_photoPage)
        buildPhotoPage(*record);
    else
        showRecord(*record);
    // title() and subtitle() read m_shown, so it is set before the window title is put together.
    // The signal goes last, when controls, picture and title all hold the new record. A roll with
    // an empty name leaves the file name alone, without the dash.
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
    // A plain child widget paints no background of its own; with this on it fills itself with its
    // palette's Window colour, the one applyBackground() sets.
    m_picture->setAutoFillBackground(true);
    auto* pictureLayout = new QVBoxLayout(m_picture);
    pictureLayout->setContentsMargins(0, 0, 0, 0);
    m_photoView = new PhotoView(photo, m_picture);
    pictureLayout->addWidget(m_photoView);
    // The window opens with the focus on the picture: an arrow pressed "to
    // the next photo", Space or a wheel turn then changes no value. A
    // control takes the keys only once given the focus by a click or Tab.
    m_photoView->setFocusPolicy(Qt::StrongFocus);
    m_photoView->setAccessibleName(QStringLiteral("Photo"));
    column->addWidget(m_picture, 0, Qt::AlignHCenter);
    // The stretch takes up the spare height and keeps the controls at the bottom. Of the 680
    // pixels, 2 * 12 go to the margins and 496 to the picture, which leaves 160 for the controls
    // and the spacing.
    column->addStretch(1);

    // All controls sit in this one widget, so applyShowControls() hides or shows them with a
    // single call.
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

    const auto labelled = [this](QWidget* control, const QString& title) {
        return new LabelledView(control, title, Qt::AlignHCenter, false, m_controls);
    };
    m_filmStock = new FilmStockPicker(m_context, photo);
    m_camera = new CameraPicker(m_context, photo);
    m_lens = new LensPicker(m_context, photo);
    models->addWidget(labelled(m_filmStock, QStringLiteral("Film Stock")));
    models->addWidget(labelled(m_camera, QStringLiteral("Camera")));
    models->addWidget(labelled(m_lens, QStringLiteral("Lens")));
    m_focalLength = new FocalLengthField(m_context, photo, m_controls);
    m_shutterSpeed = new ShutterSpeedField(m_context, photo, m_controls);
    m_aperture = new ApertureField(m_context, photo, m_controls);
    for (QWidget* field : { static_cast<QWidget*>(m_focalLength), static_cast<QWidget*>(m_shutterSpeed),
             static_cast<QWidget*>(m_aperture) })
        exposure->addWidget(field);
    m_datePicker = new FilmDatePicker(m_context, photo, m_controls);
    date->addWidget(m_datePicker);

    m_pages->addWidget(m_photoPage);
    m_pages->setCurrentWidget(m_photoPage);
    // Also where the window system activates the window only now.
    m_photoView->setFocus(Qt::OtherFocusReason);
    // Brings the new widgets in line with the settings as they are now, as a change signalled
    // earlier found no widgets to act on.
    applyBackground();
    applyShowControls();
}

void PhotoMetadataView::showRecord(const PhotoMetadata& photo)
{
    // The same photo as stored again: each control takes it in place, so
    // what is being typed in a field, an open list and the keyboard focus
    // stay. A field made anew would commit a half-typed value as it went.
    const PhotoSelection photos(QList<PhotoMetadata> { photo });
    // The picture is not among these: recordDelivered() gives it the record itself, after either
    // path.
    m_filmStock->setRecords(m_context, photos);
    m_camera->setRecords(m_context, photos);
    m_lens->setRecords(m_context, photos);
    m_focalLength->setRecords(m_context, photos);
    m_shutterSpeed->setRecords(m_context, photos);
    m_aperture->setRecords(m_context, photos);
    m_datePicker->setRecords(m_context, photos);
}

void PhotoMetadataView::applyBackground()
{
    if (!m_picture)
        return;
    // The widget's palette can be read but not edited in place, so a copy is changed and set back;
    // the other colours stay as they were.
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
    // Without a photo page there are no controls to toggle, so no menu opens.
    if (showsPlaceholder())
        return;
    QMenu menu(this);
    QAction* toggle = menu.addAction(localized(QStringLiteral("Show Controls")));
    toggle->setCheckable(true);
    // Checked before the connection is made, so that showing the present state does not write the
    // setting.
    toggle->setChecked(m_context.defaults.showViewControls());
    connect(toggle, &QAction::toggled, &m_context.defaults, &UserDefaults::setShowViewControls);
    // exec() returns once the menu is closed, which is why it can live on the stack. The choice
    // has by then gone to the settings, whose change signal leads to applyShowControls().
    menu.exec(event->globalPos());
    event->accept();
}
