#pragma once

#include <QWidget>

#include <optional>

struct AppContext;

// A "MetadataViewer" window: one photo shown large with its values. A window
// opened without a photo says "Missing Image".
class MetadataViewerWindow : public QWidget {
    Q_OBJECT

public:
    MetadataViewerWindow(AppContext& context, std::optional<qint64> photoID, QWidget* parent = nullptr);

    std::optional<qint64> photoID() const { return m_photoID; }

private:
    const std::optional<qint64> m_photoID;
};
