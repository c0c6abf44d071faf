#pragma once

#include <QByteArray>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <exception>
#include <functional>
#include <optional>

#include "RollkeepError.h"

class QMimeData;

// Thrown when an item cannot give its content in the form asked for.
class ItemLoadError : public RollkeepError {
public:
    explicit ItemLoadError(QString reason);
    QString description() const override;
    ROLLKEEP_ERROR_CLONEABLE(ItemLoadError)

private:
    QString m_reason;
};

// Something dragged or pasted that offers its content in several forms. A
// load calls its completion exactly once, on a thread of the provider's
// choosing, with either a value (which may be absent) or an error.
class ItemProvider {
public:
    using DataCompletion = std::function<void(std::optional<QByteArray> data, std::exception_ptr error)>;
    using ObjectCompletion = std::function<void(std::optional<QVariant> object, std::exception_ptr error)>;

    virtual ~ItemProvider();

    // The bytes of the representation with the MIME type; absent when the
    // item has none.
    virtual void loadDataRepresentation(const QString& mimeType, DataCompletion completion) = 0;

    // The content as an object of the type (QString or QUrl).
    virtual void loadObject(QMetaType type, ObjectCompletion completion) = 0;
};

// An item provider over a snapshot of QMimeData (taken when it is made, so the
// original may change or go away). Loads complete on the global thread pool.
class MimeDataItemProvider : public ItemProvider {
public:
    explicit MimeDataItemProvider(const QMimeData& mimeData);

    void loadDataRepresentation(const QString& mimeType, DataCompletion completion) override;
    // QString: the plain text, absent without one. QUrl: the first URL,
    // absent without one. Any other type completes with ItemLoadError.
    void loadObject(QMetaType type, ObjectCompletion completion) override;

private:
    QMap<QString, QByteArray> m_formats;
};
