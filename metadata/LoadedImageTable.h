#pragma once

#include "ExifImage.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

// Image metadata dictionaries kept per file path, in path order: the table
// of the serial metadata manager and of the one-shot reader. Not locked;
// its owner serialises access.
class LoadedImageTable {
public:
    using ImagePointer = std::shared_ptr<ExifImage>;

    QStringList urls() const { return m_images.keys(); }
    QList<ImagePointer> images() const { return m_images.values(); }
    bool isEmpty() const { return m_images.isEmpty(); }

    ImagePointer image(const QString& path) const { return m_images.value(path); }
    // A null image removes the entry.
    void setImage(const QString& path, ImagePointer image);
    // The first path, in table order, whose file name is exactly `fileName`.
    ImagePointer imageNamed(const QString& fileName) const;
    // Stores under that path; no match changes nothing.
    void setImageNamed(const QString& fileName, ImagePointer image);

    // Each image under its "SourceFile"; images without one are skipped.
    void addImages(const QList<ImagePointer>& images);
    void removeAll() { m_images.clear(); }
    // An image holding only "SourceFile" for every path.
    void makeEmptyMetadata(const QStringList& paths);

    // Loads exiftool's JSON reply (-json -groupNames): every object with a
    // "SourceFile" text replaces the image of that file. Any other shape
    // loads nothing. Returns the number of images stored; throws
    // ExiftoolJsonError when the reply is not JSON.
    qsizetype load(const QByteArray& reply);

    // The loaded images as an exchange document. With `forXMP`, source
    // locations the program set move to their sidecars first (and stay
    // moved). Nothing when a value has no JSON form.
    std::optional<QByteArray> exchangeDocument(bool forXMP);

private:
    std::optional<QString> keyNamed(const QString& fileName) const;

    QMap<QString, ImagePointer> m_images;
};
