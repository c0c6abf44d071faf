#include "PhotoInspector.h"

#include "ApertureField.h"
#include "AppContext.h"
#include "CameraPicker.h"
#include "FilmDatePicker.h"
#include "FilmStockPicker.h"
#include "FocalLengthField.h"
#include "InspectorPage.h"
#include "LensPicker.h"
#include "ShutterSpeedField.h"
#include "ViewSupport.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace InspectorPage;

PhotoInspector::PhotoInspector(AppContext& context, const PhotoSelection& photos, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_photos(photos)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void PhotoInspector::setPhotos(const PhotoSelection& photos)
{
    if (photos == m_photos)
        return;
    const bool samePhotos = photos.ids() == m_photos.ids();
    const bool sameFirst = photos.firstID() == m_photos.firstID();
    m_photos = photos;
    if (samePhotos)
        showPhotos();
    else
        build(sameFirst);
}

QWidget* PhotoInspector::control(const QString& name) const
{
    return m_form ? m_form->findChild<QWidget*>(name) : nullptr;
}

void PhotoInspector::showPhotos()
{
    // The same photos as stored again: each control takes them in place, so
    // what is typed in one, an open list and the keyboard focus stay.
    m_filmStock->setRecords(m_context, m_photos);
    m_camera->setRecords(m_context, m_photos);
    m_lens->setRecords(m_context, m_photos);
    m_focalLength->setRecords(m_context, m_photos);
    m_shutterSpeed->setRecords(m_context, m_photos);
    m_aperture->setRecords(m_context, m_photos);
    m_datePicker->setRecords(m_context, m_photos);
}

void PhotoInspector::build(bool keepDatePicker)
{
    QString focused;
    if (m_form) {
        focused = focusedControl(m_form);
        // The date picker belongs to the first photo, not to one selection:
        // a date unpinned by mistake can still be pinned back.
        if (keepDatePicker)
            m_datePicker->setParent(this);
        // Hidden first: a field being edited commits to the photos it was
        // made for before it goes.
        m_form->hide();
        m_form->setParent(nullptr);
        m_form->deleteLater();
    }

    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    layout->addWidget(sectionHeader(tr("Base Characteristics"), m_form));
    m_filmStock = new FilmStockPicker(m_context, m_photos, m_form);
    m_camera = new CameraPicker(m_context, m_photos, m_form);
    m_lens = new LensPicker(m_context, m_photos, m_form);
    layout->addWidget(labelledRow(m_filmStock, tr("Film Stock"), m_form));
    layout->addWidget(labelledRow(m_camera, tr("Camera"), m_form));
    layout->addWidget(labelledRow(m_lens, tr("Lens"), m_form));
    layout->addWidget(makeDivider(m_form));

    layout->addWidget(sectionHeader(tr("Frame Exposure"), m_form));
    m_focalLength = new FocalLengthField(m_context, m_photos, m_form);
    m_shutterSpeed = new ShutterSpeedField(m_context, m_photos, m_form);
    m_aperture = new ApertureField(m_context, m_photos, m_form);
    for (QWidget* field : {static_cast<QWidget*>(m_focalLength), static_cast<QWidget*>(m_shutterSpeed),
                           static_cast<QWidget*>(m_aperture)}) {
        field->setObjectName(QString::fromLatin1(field->metaObject()->className()));
        layout->addWidget(field);
    }
    layout->addWidget(makeDivider(m_form));

    layout->addWidget(sectionHeader(tr("Date"), m_form));
    // Its starting state follows the first photo; another first photo gets
    // a picker of its own.
    if (keepDatePicker && m_datePicker) {
        m_datePicker->setParent(m_form);
        m_datePicker->setRecords(m_context, m_photos);
    } else {
        delete m_datePicker.data();
        m_datePicker = new FilmDatePicker(m_context, m_photos, m_form);
        m_datePicker->setObjectName(QStringLiteral("FilmDatePicker"));
    }
    layout->addWidget(m_datePicker);
    m_datePicker->show();
    layout->addStretch(1);

    static_cast<QVBoxLayout*>(this->layout())->addWidget(m_form, 1);
    m_form->setEnabled(!m_photos.isEmpty());
    if (!focused.isEmpty()) {
        if (auto* control = m_form->findChild<QWidget*>(focused))
            control->setFocus(Qt::OtherFocusReason);
    }
}
