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

PhotoInspector::PhotoInspector(AppContext& context, const QList<PhotoMetadata>& photos, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_photos(photos)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    build();
}

void PhotoInspector::setPhotos(const QList<PhotoMetadata>& photos)
{
    if (photos == m_photos)
        return;
    m_photos = photos;
    build();
}

QWidget* PhotoInspector::control(const QString& name) const
{
    return m_form ? m_form->findChild<QWidget*>(name) : nullptr;
}

void PhotoInspector::build()
{
    QString focused;
    if (m_form) {
        focused = focusedControl(m_form);
        m_form->hide();
        m_form->setParent(nullptr);
        m_form->deleteLater();
    }

    m_form = new QWidget(this);
    auto* layout = new QVBoxLayout(m_form);
    layout->addWidget(sectionHeader(tr("Base Characteristics"), m_form));
    layout->addWidget(labelledRow(new FilmStockPicker(m_context, m_photos, m_form), tr("Film Stock"), m_form));
    layout->addWidget(labelledRow(new CameraPicker(m_context, m_photos, m_form), tr("Camera"), m_form));
    layout->addWidget(labelledRow(new LensPicker(m_context, m_photos, m_form), tr("Lens"), m_form));
    layout->addWidget(makeDivider(m_form));

    layout->addWidget(sectionHeader(tr("Frame Exposure"), m_form));
    for (QWidget* field : {static_cast<QWidget*>(new FocalLengthField(m_context, m_photos, m_form)),
                           static_cast<QWidget*>(new ShutterSpeedField(m_context, m_photos, m_form)),
                           static_cast<QWidget*>(new ApertureField(m_context, m_photos, m_form))}) {
        field->setObjectName(QString::fromLatin1(field->metaObject()->className()));
        layout->addWidget(field);
    }
    layout->addWidget(makeDivider(m_form));

    layout->addWidget(sectionHeader(tr("Date"), m_form));
    // Built anew for every list: its writes go to the photos of the list it
    // was made with, and its starting state follows the first photo.
    m_datePicker = new FilmDatePicker(m_context, m_photos, m_form);
    m_datePicker->setObjectName(QStringLiteral("FilmDatePicker"));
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
