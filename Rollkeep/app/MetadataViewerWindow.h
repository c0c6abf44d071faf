#pragma once

#include <QWidget>

#include <optional>

class PhotoMetadataView;
struct AppContext;

// A "MetadataViewer" window: one photo shown large with its values, titled
// as its view asks. A window opened without a photo says "Missing Image".
// Escape closes it, as it closes a dialog, when the control with the focus
// has no use for the key. A value being typed in it is stored as it closes,
// as when the focus leaves the field.
class MetadataViewerWindow : public QWidget {
    Q_OBJECT

public:
    MetadataViewerWindow(AppContext& context, std::optional<qint64> photoID, QWidget* parent = nullptr);

    std::optional<qint64> photoID() const { return m_photoID; }
    // The photo's view; none in a window without a photo.
    PhotoMetadataView* view() const { return m_view; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    const std::optional<qint64> m_photoID;
    PhotoMetadataView* m_view = nullptr;
};
