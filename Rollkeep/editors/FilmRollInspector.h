#pragma once

#include "FilmRollMetadata.h"
#include "Presence.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

template <typename Q> class QueryBinding;
class ApertureField;
class CameraPicker;
class EVField;
class FilmDatePicker;
class FilmStockPicker;
class FocalLengthField;
class LensPicker;
class ShutterSpeedField;
class QComboBox;
class ElidedLabel;
class QVBoxLayout;
class TimeIntervalPicker;
struct AppContext;

// The inspector page of one roll: its scan filename, how it was digitised,
// its film stock, camera and lens, its default exposure values, its capture
// date and the time between frames. Every control writes the roll the moment
// it commits; the page then shows the roll as stored, each control taking
// the new roll in place (the text being typed in another field, an open
// list and the keyboard focus stay). Without a roll every
// control is there but disabled. A roll deleted while shown keeps its last
// values, disabled: no edit can bring it back.
class FilmRollInspector : public QWidget {
    Q_OBJECT

public:
    FilmRollInspector(AppContext& context, std::optional<qint64> rollID, QWidget* parent = nullptr);

    std::optional<qint64> rollID() const { return m_rollID; }
    // The roll as last delivered: present, gone (last values) or none.
    std::optional<FilmRollMetadata> currentRoll() const;
    bool isRollGone() const;

    // What "Copy Scan Filename" copies: the roll's film stock, camera and
    // lens file-name parts joined by one blank; empty without a roll.
    QString scanFilename() const;

    QComboBox* fileSourcePicker() const { return m_fileSource; }
    // The controls of the page, by their titles ("Film Stock", "Camera",
    // "Lens"; the exposure fields and pickers by their class names).
    QWidget* control(const QString& name) const;
    FilmDatePicker* datePicker() const;
    TimeIntervalPicker* dateAdvancePicker() const;

Q_SIGNALS:
    void scanFilenameChanged(const QString& scanFilename);
    // The page shows another state of its roll (after a write, for example).
    void rollShown();

private:
    void rollDelivered();
    void build();
    void showRoll();
    void buildBase(QVBoxLayout* layout);
    void buildExposure(QVBoxLayout* layout);
    void buildDate(QVBoxLayout* layout);
    void showDate(const std::optional<FilmRollMetadata>& roll);
    void fileSourceChosen(int row);

    AppContext& m_context;
    std::optional<qint64> m_rollID;
    QueryBinding<FilmRoll::PresenceQuery>* m_query;
    std::optional<FilmRollMetadata> m_shown;
    QString m_scanFilename;

    // Built once; each control takes the roll in place when it changes.
    ElidedLabel* m_scanName;
    QWidget* m_form = nullptr;
    QComboBox* m_fileSource = nullptr;
    FilmStockPicker* m_filmStock = nullptr;
    CameraPicker* m_camera = nullptr;
    LensPicker* m_lens = nullptr;
    FocalLengthField* m_focalLength = nullptr;
    ShutterSpeedField* m_shutterSpeed = nullptr;
    ApertureField* m_aperture = nullptr;
    EVField* m_exposureCompensation = nullptr;
    QVBoxLayout* m_dateSection = nullptr;
    QPointer<FilmDatePicker> m_datePicker;
    TimeIntervalPicker* m_dateAdvance = nullptr;
    bool m_dateAdvanceRead = false;
};
