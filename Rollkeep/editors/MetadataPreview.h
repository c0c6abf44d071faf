#pragma once

#include "CameraMetadata.h"
#include "PhotoMetadata.h"

#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

struct AppContext;
class QGridLayout;
class QLabel;

// The metadata a write would put into one photo's scan, read-only: the
// record the roll writer builds from the photo, in four sections of label
// and value rows ("—" for an absent value). Built for one photo; the host
// builds a new preview for another. The apertures follow the apertureStyle
// setting live.
class MetadataPreview : public QWidget {
    Q_OBJECT

public:
    MetadataPreview(AppContext& context, const std::optional<PhotoMetadata>& photo, QWidget* parent = nullptr);

    const std::optional<CameraMetadata>& metadata() const { return m_metadata; }

    // The value cell of a row, by section title and label ("EXIF — Lens",
    // "Model:"); null for an unknown row.
    QLabel* valueLabel(const QString& section, const QString& label) const;

private:
    // A row's value as text; absent when it has none.
    using Value = std::function<std::optional<QString>()>;

    struct Row {
        QString section;
        QString label;
        Value value;
        QLabel* cell;
    };

    void addSection(const QString& title, const std::vector<std::pair<QString, Value>>& rows);
    void refresh();

    AppContext& m_context;
    std::optional<CameraMetadata> m_metadata;
    std::vector<Row> m_rows;
};
