#include "PhotoImporterViewModifier.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "DatabaseQueue.h"
#include "ImageFileDialog.h"
#include "MetadataWriteError.h"
#include "ObservedQueries.h"
#include "NamedColors.h"
#include "PhotoImporterLog.h"
#include "RollManager.h"
#include "UserDefaults.h"
#include "WhenFinished.h"

#include <QAbstractScrollArea>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QPainter>
#include <QUrl>
#include <QWidget>

#include <exception>
#include <optional>

namespace {

// The highlight over the view: always there, drawn only while `active`, and
// never in the way of the mouse or of drops.
class ImportBorder : public QWidget {
public:
    explicit ImportBorder(QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        setFocusPolicy(Qt::NoFocus);
    }

    void setActive(bool active)
    {
        if (active == m_active)
            return;
        m_active = active;
        update();
    }
    bool isActive() const { return m_active; }

protected:
    void paintEvent(QPaintEvent*) override
    {
        if (!m_active)
            return;
        constexpr qreal width = 2;
        QPainter painter(this);
        QPen pen(accentColor(palette()), width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        painter.setPen(pen);
        // Inset by half the width so the whole line lies inside the view.
        painter.drawRect(QRectF(rect()).adjusted(width / 2, width / 2, -width / 2, -width / 2));
    }

private:
    bool m_active = false;
};

QString describe(const std::exception& failure)
{
    if (const auto* error = dynamic_cast<const RollkeepError*>(&failure))
        return error->description();
    return QString::fromLocal8Bit(failure.what());
}

// A local file or folder named by a dropped text: a file URL or an absolute path.
std::optional<QString> localPath(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || trimmed.contains(u'\n'))
        return std::nullopt;
    const QUrl url(trimmed);
    if (url.isLocalFile())
        return QDir::cleanPath(url.toLocalFile());
    if (QDir::isAbsolutePath(trimmed))
        return QDir::cleanPath(trimmed);
    return std::nullopt;
}

// How the alert names a dropped item that is no file: its first line, cut
// short, since a drop may carry a whole page or a picture as a data
// address. Empty when it holds nothing but blanks.
QString shownName(const QString& text)
{
    constexpr qsizetype shown = 120;
    const QString line = text.trimmed().section(u'\n', 0, 0).trimmed();
    if (line.size() <= shown && line.size() == text.trimmed().size())
        return line;
    return line.left(shown) + u'\u2026';
}

} // namespace

PhotoImporterViewModifier::PhotoImporterViewModifier(AppContext& context, QWidget* view, QStringList acceptedTypes,
                                                     bool withBorder, ImportAction importAction)
    : QObject(view)
    , m_context(context)
    , m_view(view)
    , m_acceptedTypes(std::move(acceptedTypes))
    , m_withBorder(withBorder)
    , m_importAction(std::move(importAction))
    , m_overlay(new ImportBorder(view))
{
    m_view->setAcceptDrops(true);
    m_view->installEventFilter(this);
    // Scroll areas get drags on their viewport.
    if (auto* area = qobject_cast<QAbstractScrollArea*>(m_view)) {
        area->viewport()->setAcceptDrops(true);
        area->viewport()->installEventFilter(this);
    }
    layoutOverlay();
    connect(&m_context.activity, &ActivityManager::presentFileImporterChanged, this,
            [this] { presentFileImporterIfAsked(); });
}

bool PhotoImporterViewModifier::accepts(const QMimeData* data) const
{
    if (!data)
        return false;
    for (const QString& type : m_acceptedTypes) {
        if (data->hasFormat(type))
            return true;
    }
    return false;
}

void PhotoImporterViewModifier::setTargeted(bool targeted)
{
    if (targeted == m_isTargeted)
        return;
    m_isTargeted = targeted;
    static_cast<ImportBorder*>(m_overlay)->setActive(m_withBorder && targeted);
    Q_EMIT isTargetedChanged(targeted);
}

void PhotoImporterViewModifier::layoutOverlay()
{
    m_overlay->setGeometry(m_view->rect());
    m_overlay->raise();
}

bool PhotoImporterViewModifier::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (watched == m_view)
            layoutOverlay();
        break;
    case QEvent::Show:
        if (watched == m_view) {
            layoutOverlay();
            presentFileImporterIfAsked();
        }
        break;
    case QEvent::ChildAdded:
        // Children added later would draw over the border.
        if (watched == m_view)
            m_overlay->raise();
        break;
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        if (!accepts(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        setTargeted(true);
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        if (!accepts(drag->mimeData()))
            return false;
        drag->acceptProposedAction();
        return true;
    }
    case QEvent::DragLeave:
        setTargeted(false);
        return false;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        setTargeted(false);
        if (!accepts(drop->mimeData()))
            return false;
        drop->acceptProposedAction();
        handleDrop(*drop->mimeData());
        return true;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

QStringList PhotoImporterViewModifier::loadPaths(const QMimeData& data, QStringList& unreadable)
{
    QStringList paths;
    const QList<QUrl> urls = data.urls();
    if (!urls.isEmpty()) {
        for (const QUrl& url : urls) {
            if (url.isLocalFile()) {
                qCInfo(lcPhotoImporter, "Loading URL from file URL");
                paths.append(QDir::cleanPath(url.toLocalFile()));
            } else {
                qCCritical(lcPhotoImporter, "Item does not conform to accepted types: %s",
                           qUtf8Printable(url.toDisplayString()));
                unreadable.append(shownName(url.toDisplayString()));
            }
        }
        return paths;
    }
    if (data.hasText()) {
        qCInfo(lcPhotoImporter, "Loading URL from content");
        if (const std::optional<QString> path = localPath(data.text())) {
            paths.append(*path);
        } else {
            qCCritical(lcPhotoImporter, "Could not load URL from data for %s", "text/plain");
            unreadable.append(shownName(data.text()));
        }
        return paths;
    }
    // Data without a location (a picture dragged out of a browser, a list
    // of no addresses): the types say nothing the user dropped.
    qCCritical(lcPhotoImporter, "Item does not conform to accepted types: %s",
               qUtf8Printable(data.formats().join(QStringLiteral(", "))));
    unreadable.append(QString());
    return paths;
}

void PhotoImporterViewModifier::handleDrop(const QMimeData& data)
{
    const qsizetype itemCount = data.urls().isEmpty() ? 1 : data.urls().size();
    qCInfo(lcPhotoImporter, "Received drop with %lld items", static_cast<long long>(itemCount));

    QStringList unreadable;
    const QStringList paths = loadPaths(data, unreadable);
    // A drop is taken whole or not at all, but never silently dropped.
    if (!unreadable.isEmpty()) {
        unreadable.removeAll(QString());
        if (unreadable.isEmpty()) {
            showImportError(m_context, tr("Nothing was imported: nothing that was dropped named a file or folder."));
            return;
        }
        const QString items = unreadable.size() == 1
            ? QStringLiteral("1 dropped item")
            : QStringLiteral("%1 dropped items").arg(unreadable.size());
        showImportError(m_context, QStringLiteral("Nothing was imported: %1 could not be read as files or folders:\n%2")
                                       .arg(items, unreadable.join(u'\n')));
        return;
    }
    if (m_importAction) {
        QPointer<PhotoImporterViewModifier> self(this);
        // What the action makes of the drop is its own business.
        whenFinished(this, m_importAction(paths), [self](const QFuture<void>&) {
            if (self)
                Q_EMIT self->importEnded();
        });
        return;
    }
    importPaths(paths);
}

void PhotoImporterViewModifier::importPaths(const QStringList& paths)
{
    // The steps run on the activity manager, which lives for the whole run:
    // an import goes on, and selects its roll, even when the view that
    // started it is gone meanwhile.
    AppContext* context = &m_context;
    QObject* runner = &m_context.activity;
    QPointer<PhotoImporterViewModifier> self(this);
    auto ended = [self] {
        if (self)
            Q_EMIT self->importEnded();
    };
    auto failed = [context, ended](const std::exception& failure) {
        showImportError(*context, describe(failure));
        ended();
    };

    // The selection is read here, on the GUI thread that owns it; the row
    // is read on the queue.
    auto selection = context->database.readAsync(
        [id = context->activity.selectedRollID()](Database& database) { return FilmRoll::fetchOne(database, id); });
    whenFinished(runner, selection, [=](QFuture<std::optional<FilmRoll>> read) {
        std::optional<FilmRoll> selectedRoll;
        try {
            selectedRoll = read.result();
        } catch (const std::exception& failure) {
            failed(failure);
            return;
        }
        auto import = context->rollManager.fileImport(paths, selectedRoll, context->activity.addImagesToNewRoll(),
                                                      context->defaults.fileSource());
        whenFinished(runner, import, [=](QFuture<std::optional<FilmRoll>> done) {
            std::optional<FilmRoll> made;
            try {
                made = done.result();
            } catch (const std::exception& failure) {
                failed(failure);
                return;
            }
            // The files went into the selected collection, or held no image.
            if (!made) {
                ended();
                return;
            }
            auto count = context->database.readAsync(
                [id = made->id](Database& database) { return FilmRoll::ImageCount{id}.fetch(database); });
            whenFinished(runner, count, [=](QFuture<qint64> counted) {
                try {
                    qCInfo(lcPhotoImporter, "Imported %lld images to new roll: %s",
                           static_cast<long long>(counted.result()), qUtf8Printable(made->description()));
                } catch (const std::exception&) {
                    // The count is only for the log; the roll is there all the same.
                }
                context->activity.selectRoll(*made);
                ended();
            });
        });
    });
}

ImageFileDialog* PhotoImporterViewModifier::fileImporter() const
{
    return m_dialog;
}

void PhotoImporterViewModifier::showImportError(AppContext& context, const QString& message)
{
    context.activity.setLatestError(MetadataWriteError::fileImport(message));
    context.activity.setShowError(true);
}

void PhotoImporterViewModifier::presentFileImporterIfAsked()
{
    if (!m_context.activity.presentFileImporter() || m_dialog || !m_view->isVisible())
        return;
    // Every view carrying the modifier follows the same flag; the first one
    // on screen presents the panel, the others see it open.
    if (m_view->window()->findChild<ImageFileDialog*>(QString(), Qt::FindDirectChildrenOnly))
        return;
    m_dialog = new ImageFileDialog(m_view->window());
    m_dialog->setAttribute(Qt::WA_DeleteOnClose);
    m_dialog->setWindowModality(Qt::WindowModal);
    connect(m_dialog, &QDialog::finished, this, &PhotoImporterViewModifier::fileImporterFinished);
    m_dialog->open();
}

void PhotoImporterViewModifier::fileImporterFinished(int result)
{
    const QStringList paths = m_dialog ? m_dialog->chosenPaths() : QStringList();
    m_context.activity.setPresentFileImporter(false);
    if (result == QDialog::Accepted && !paths.isEmpty())
        importPaths(paths);
}
