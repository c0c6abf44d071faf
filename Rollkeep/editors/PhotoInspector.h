#pragma once

#include "PhotoSelection.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class ApertureField;
class CameraPicker;
class FilmDatePicker;
class FilmStockPicker;
class FocalLengthField;
class LensPicker;
class ShutterSpeedField;
class QVBoxLayout;
struct AppContext;

// The inspector page of the photos selected in the roll's table: their own
// film stock, camera, lens, focal length, shutter speed, aperture and
// capture date. Each control shows the first photo's value and writes a
// change to every photo of the selection at once. Disabled as a whole without a
// photo. The same photos stored again (after a write, a re-dating, a change
// elsewhere) are taken by the controls in place; the capture-date control
// stays the same while the first photo does.
class PhotoInspector : public QWidget {
    Q_OBJECT

public:
    PhotoInspector(AppContext& context, const PhotoSelection& photos, QWidget* parent = nullptr);

    const PhotoSelection& photos() const { return m_photos; }
    // The host's photos again (after a write, or another selection).
    void setPhotos(const PhotoSelection& photos);

    // The controls by their titles ("Film Stock", "Camera", "Lens") or class
    // names (the exposure fields, "FilmDatePicker").
    QWidget* control(const QString& name) const;
    FilmDatePicker* datePicker() const { return m_datePicker; }

private:
    void build(bool keepDatePicker = false);
    void showPhotos();

    AppContext& m_context;
    PhotoSelection m_photos;
    QWidget* m_form = nullptr;
    FilmStockPicker* m_filmStock = nullptr;
    CameraPicker* m_camera = nullptr;
    LensPicker* m_lens = nullptr;
    FocalLengthField* m_focalLength = nullptr;
    ShutterSpeedField* m_shutterSpeed = nullptr;
    ApertureField* m_aperture = nullptr;
    QPointer<FilmDatePicker> m_datePicker;
};
