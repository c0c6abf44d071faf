/*
 * Serves dragged or pasted content from a copy of its bytes, one entry for each format. The
 * constructor copies the formats up front; a load works from that copy and starts a job on the
 * global thread pool, which calls the completion. A form the item lacks completes with an absent
 * value and a null error, while an object type other than QString or QUrl completes with an
 * ItemLoadError.
 */
#include "ItemProvider.h"

#include <QMimeData>
#include <QThreadPool>
#include <QUrl>

ItemLoadError::ItemLoadError(QString reason) : m_reason(std::move(reason)) { }

QString ItemLoadError::description() const
{
    return QStringLiteral("The item could not be loaded: %1").arg(m_reason);
}

ItemProvider::~ItemProvider() = default;

MimeDataItemProvider::MimeDataItemProvider(const QMimeData& mimeData)
{
    for (const QString& format : mimeData.formats())
        m_formats.insert(format, mimeData.data(format));
}

void MimeDataItemProvider::loadDataRepresentation(const QString& mimeType, DataCompletion completion)
{
    const auto found = m_formats.constFind(mimeType);
    // Copied out before the job starts, so the job does not need the provider. An empty
    // representation is still present, unlike a missing one.
    const std::optional<QByteArray> data = found == m_formats.cend() ? std::nullopt : std::optional(*found);
    QThreadPool::globalInstance()->start([data, completion = std::move(completion)] { completion(data, nullptr); });
}

void MimeDataItemProvider::loadObject(QMetaType type, ObjectCompletion completion)
{
    // The job captures the map and not `this`, so the provider may be gone when it runs.
    QThreadPool::globalInstance()->start([formats = m_formats, type, completion = std::move(completion)] {
        // QMimeData knows how text and URL lists are encoded; it is made here,
        // on the worker, and used by this thread alone.
        QMimeData mimeData;
        for (auto it = formats.cbegin(); it != formats.cend(); ++it)
            mimeData.setData(it.key(), it.value());
        if (type == QMetaType::fromType<QString>()) {
            completion(mimeData.hasText() ? std::optional<QVariant>(mimeData.text()) : std::nullopt, nullptr);
        } else if (type == QMetaType::fromType<QUrl>()) {
            const QList<QUrl> urls = mimeData.urls();
            completion(urls.isEmpty() ? std::nullopt : std::optional<QVariant>(urls.first()), nullptr);
        } else {
            completion(std::nullopt, std::make_exception_ptr(ItemLoadError(
                                         QStringLiteral("no object of type %1").arg(QString::fromLatin1(type.name())))));
        }
    });
}
