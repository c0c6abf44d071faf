#pragma once

#include "Binding.h"
#include "ThumbnailCache.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QWidget>

#include <optional>

// The picture of one image file: a downscaled copy from the shared thumbnail
// cache, a placeholder symbol until that copy is ready and, when asked, the
// picture with as many pixels as the widget draws it with (the full image
// when smaller). The image is fitted into the widget keeping its aspect
// ratio, never cropped, so it never shows more pixels than the widget's size
// times its screen's pixel ratio: while the thumbnail has that many it is
// the picture; beyond it a larger copy is decoded, and again only when the
// widget is drawn larger (resized, or moved to a screen of a higher ratio).
// When the cache finds that the file changed (written slowly, or replaced),
// its pictures are read again.
class ThumbnailImage : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QColor placeholderColor READ placeholderColor WRITE setPlaceholderColor)
    Q_PROPERTY(qreal placeholderPadding READ placeholderPadding WRITE setPlaceholderPadding)

public:
    // `id` names the picture behind the file for the caller (a photo's record
    // id); `maxSize` is the thumbnail's longer side in pixels. `isLoaded` is
    // set to true each time an image is put in place.
    ThumbnailImage(const QString& path, std::optional<qint64> id, qint64 maxSize, bool displayFullSize,
                   std::optional<Binding<bool>> isLoaded = std::nullopt, QWidget* parent = nullptr);
    ~ThumbnailImage() override;

    QString path() const { return m_path; }
    // What is drawn: null while the placeholder shows.
    QImage image() const { return m_image; }
    // Whether, with the picture asked for at full size, the image drawn has
    // every pixel the widget can show of it: as many as the widget is drawn
    // with, or the whole image.
    bool showsFullSize() const;

    // The tint of the placeholder symbol; an invalid colour (the default)
    // means the palette's secondary foreground.
    QColor placeholderColor() const { return m_placeholderColor; }
    void setPlaceholderColor(const QColor& color);
    qreal placeholderPadding() const { return m_placeholderPadding; }
    void setPlaceholderPadding(qreal padding);
    // The colour the placeholder is drawn in now.
    QColor effectivePlaceholderColor() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startLoading();
    void loadLarge();
    void fileChanged(const QString& path);
    // The widget's longer side in its screen's pixels.
    qint64 drawnSide() const;
    void cancelPending();
    // `asked` is the longer side the image was decoded for. The image is
    // scaled to the size it is drawn on the decoding threads, and drawn once
    // that is done.
    void putInPlace(const QImage& image, qint64 asked);
    void setPicture(const QImage& image, bool whole, const QImage& scaled);
    QRect fittedRect(QSize content, QRectF bounds) const;
    QPixmap placeholder(QSize size, qreal ratio) const;

    ThumbnailCache& m_cache;
    const QString m_path;
    const std::optional<qint64> m_id;
    const qint64 m_maxSize;
    const bool m_displayFullSize;
    const Binding<bool> m_isLoaded;
    QImage m_image;
    QImage m_scaled; // m_image at the size it is drawn, remade on resize
    // Counts the images put in place: a scaling that lands after a later
    // image was put in place is dropped.
    quint64 m_placed = 0;
    // Whether m_image is the whole image, smaller than it was asked for.
    bool m_imageIsWhole = false;
    // Whether a picture larger than the thumbnail is drawn.
    bool m_largeShown = false;
    // The longer side of the larger picture asked for or shown; 0 for none.
    qint64 m_largeSide = 0;
    // Counts the larger pictures asked for: only the last one asked for is
    // put in place.
    quint64 m_largeLoads = 0;
    bool m_screenWatched = false;
    CancelFlag m_cancel;
    QColor m_placeholderColor;
    qreal m_placeholderPadding = 0;
};
