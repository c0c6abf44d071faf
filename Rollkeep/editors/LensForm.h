#pragma once

#include "ApertureFormat.h"
#include "Binding.h"
#include "ModelForm.h"
#include "RKLens.h"

class FormValueField;
class QCheckBox;
class QLineEdit;
class QStackedWidget;
struct AppContext;

// The rows of a lens: "Make:", "Model:", "Serial Number:", the focal
// length and the aperture each with a "Fixed" toggle over one field (a
// prime lens, one fixed aperture) or two ("Minimum" and "Maximum"), and the
// file-name rows. Turning "Fixed" off copies the one value into the other
// end of the range; turning it on removes that end.
class LensForm : public ModelForm
{
    Q_OBJECT

public:
    LensForm(AppContext& context, Binding<RKLens> lens, QWidget* parent = nullptr);

    QLineEdit* makeField() const { return m_make; }
    QLineEdit* modelField() const { return m_model; }
    QLineEdit* serialNumberField() const { return m_serialNumber; }
    QCheckBox* fixedFocalLengthToggle() const { return m_fixedFocalLength; }
    QCheckBox* fixedApertureToggle() const { return m_fixedAperture; }
    // The fields shown now, by the toggles' states: the one field, or the
    // minimum and the maximum.
    FormValueField* minFocalLengthField() const;
    FormValueField* maxFocalLengthField() const { return m_maxFocalLength; }
    FormValueField* maxApertureField() const;
    FormValueField* minApertureField() const { return m_minAperture; }
    QLineEdit* filenameField() const { return m_filename; }

private:
    void edit(const std::function<void(RKLens&)>& change);
    Binding<std::optional<double>> minFocalLengthBinding();
    Binding<std::optional<double>> maxFocalLengthBinding();
    Binding<std::optional<double>> maxApertureBinding();
    Binding<std::optional<double>> minApertureBinding();
    FormValueField* focalLengthField(const QString& title, const QString& caption,
        Binding<std::optional<double>> value, bool optional);
    FormValueField* apertureField(const QString& title, const QString& caption,
        Binding<std::optional<double>> value, bool optional);
    QWidget* rangeRow(QWidget* first, QWidget* second);

    Binding<RKLens> m_lens;
    ApertureFormat::Style m_apertureStyle;
    QLineEdit* m_make;
    QLineEdit* m_model;
    QLineEdit* m_serialNumber;
    QCheckBox* m_fixedFocalLength;
    QCheckBox* m_fixedAperture;
    QStackedWidget* m_focalLengthRows;
    QStackedWidget* m_apertureRows;
    FormValueField* m_fixedFocalLengthField;
    FormValueField* m_minFocalLength;
    FormValueField* m_maxFocalLength;
    FormValueField* m_fixedApertureField;
    FormValueField* m_maxAperture;
    FormValueField* m_minAperture;
    QLineEdit* m_filename;
};
