#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QWidget>

#include <optional>

class ApertureField;
struct AppContext;
class CameraPicker;
class FilmDatePicker;
class FilmStockPicker;
class FocalLengthField;
class LensPicker;
class PhotoView;
class QStackedLayout;
class ShutterSpeedField;

// The content of a "MetadataViewer" window, 560 x 680: the photo large on
// the viewer background of the settings, and under it the controls that set
// the photo's film stock, camera, lens, focal length, shutter speed,
// aperture and capture date, each written at once. "Show Controls" in the
// context menu hides or shows the controls in every open viewer. The
// picture takes the keyboard focus as the photo is shown, so that no key
// changes a value until the user clicks or tabs into a control.
//
// The photo is observed: edits made anywhere show here; once the photo is
// deleted the viewer keeps showing its last values (edits then change
// nothing). For an id that names no photo it shows a placeholder symbol and
// nothing else.
//
// Its window title is the photo's file name, followed by the roll's name
// ("scan-012 — Roll 3"): a window on this desktop has no subtitle line.
class PhotoMetadataView : public QWidget
{
    Q_OBJECT

public:
    static constexpr int contentWidth = 560;
    static constexpr int contentHeight = 680;
    static constexpr int pictureSide = 496;

    PhotoMetadataView(AppContext& context, std::optional<qint64> photoID, QWidget* parent = nullptr);
    ~PhotoMetadataView() override;

    std::optional<qint64> photoID() const { return m_query->query().photoID; }
    // The record shown: present, gone (its last record) or none yet.
    const Presence<PhotoMetadata>& metadata() const { return m_query->value(); }
    QueryBinding<PhotoMetadata::MetadataQuery>* query() const { return m_query; }

    bool showsPlaceholder() const;
    PhotoView* photoView() const { return m_photoView; }
    QWidget* picture() const { return m_picture; }
    QWidget* controls() const { return m_controls; }

    // The photo's file name, and its roll's name; empty without a photo.
    QString title() const;
    QString subtitle() const;

Q_SIGNALS:
    // A new record of the photo is shown (also the first).
    void metadataShown();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void recordDelivered();
    void buildPhotoPage(const PhotoMetadata& photo);
    void showRecord(const PhotoMetadata& photo);
    void applyBackground();
    void applyShowControls();

    AppContext& m_context;
    QueryBinding<PhotoMetadata::MetadataQuery>* m_query;
    std::optional<PhotoMetadata> m_shown;
    QStackedLayout* m_pages;
    QWidget* m_placeholder;
    QWidget* m_photoPage = nullptr;
    QWidget* m_picture = nullptr;
    PhotoView* m_photoView = nullptr;
    QWidget* m_controls = nullptr;
    FilmStockPicker* m_filmStock = nullptr;
    CameraPicker* m_camera = nullptr;
    LensPicker* m_lens = nullptr;
    FocalLengthField* m_focalLength = nullptr;
    ShutterSpeedField* m_shutterSpeed = nullptr;
    ApertureField* m_aperture = nullptr;
    FilmDatePicker* m_datePicker = nullptr;
};
