#pragma once

#include "PhotoMetadata.h"

#include <QStringList>
#include <QWidget>

class QLabel;
class ThumbnailImage;

// One scan shown large: the picture of the photo's file (asked for at 1200
// pixels, and larger only where the view is drawn with more pixels than
// that), fitted into the view, with a placeholder in the accent colour while
// it loads; and over its bottom-right corner the
// burn-in, the photo's camera, lens, film stock, exposure values and capture
// date in small monospaced white text with an orange glow.
//
// The burn-in shows only while metadataBurnIn is on (off by default) and the
// picture has loaded; it is laid out either way.
class PhotoView : public QWidget
{
    Q_OBJECT

public:
    explicit PhotoView(const PhotoMetadata& photo, QWidget* parent = nullptr);

    const PhotoMetadata& photo() const { return m_photo; }
    // Shows another record: the burn-in follows at once; the picture is
    // loaded again (and the burn-in waits for it) only for another file.
    void setPhoto(const PhotoMetadata& photo);
    ThumbnailImage* image() const { return m_image; }
    QWidget* burnIn() const { return m_burnIn; }

    bool metadataBurnIn() const { return m_metadataBurnIn; }
    void setMetadataBurnIn(bool show);
    bool isLoaded() const { return m_isLoaded; }
    bool showsBurnIn() const;

    // The burn-in's lines, top to bottom; a line whose values are all
    // absent is left out.
    static QStringList burnInLines(const PhotoMetadata& photo);

Q_SIGNALS:
    void loaded();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void setLoaded(bool loaded);
    void makeImage();
    void placeBurnIn();

    PhotoMetadata m_photo;
    bool m_metadataBurnIn = false;
    bool m_isLoaded = false;
    ThumbnailImage* m_image;
    QWidget* m_burnIn;
    QLabel* m_burnInText;
};
