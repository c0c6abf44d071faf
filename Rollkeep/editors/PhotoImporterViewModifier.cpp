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
                unreadable.append(url.toDisplayString());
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
            unreadable.append(data.text().trimmed());
        }
        return paths;
    }
    qCCritical(lcPhotoImporter, "Item does not conform to accepted types: %s",
               qUtf8Printable(data.formats().join(QStringLiteral(", "))));
    unreadable.append(data.formats().join(QStringLiteral(", ")));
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
        showImportError(tr("Nothing was imported: %n dropped item(s) could not be read as files or folders:\n%1",
                           nullptr, int(unreadable.size()))
                            .arg(unreadable.join(u'\n')));
        return;
    }
    if (m_importAction) {
        m_importAction(paths).then(this, [this] { Q_EMIT importEnded(); }).onFailed(this, [this] {
            Q_EMIT importEnded();
        });
        return;
    }
    importPaths(paths);
}

void PhotoImporterViewModifier::importPaths(const QStringList& paths)
{
    // The selection is read here, on the GUI thread that owns it; the row is
    // read on the queue.
    m_context.database
        .readAsync([id = m_context.activity.selectedRollID()](Database& database) {
            return FilmRoll::fetchOne(database, id);
        })
        .then(this,
              [this, paths](const std::optional<FilmRoll>& selectedRoll) {
                  return m_context.rollManager.fileImport(paths, selectedRoll,
                                                          m_context.activity.addImagesToNewRoll(),
                                                          m_context.defaults.fileSource());
              })
        .unwrap()
        .then(this, [this](const std::optional<FilmRoll>& roll) { imported(roll); })
        .onFailed(this, [this](const std::exception& failure) {
            showImportError(describe(failure));
            Q_EMIT importEnded();
        });
}

void PhotoImporterViewModifier::imported(const std::optional<FilmRoll>& roll)
{
    if (!roll) {
        Q_EMIT importEnded();
        return;
    }
    const FilmRoll made = *roll;
    m_context.database
        .readAsync([id = made.id](Database& database) { return FilmRoll::ImageCount{id}.fetch(database); })
        .then(this,
              [this, made](qint64 images) {
                  qCInfo(lcPhotoImporter, "Imported %lld images to new roll: %s", static_cast<long long>(images),
                         qUtf8Printable(made.description()));
                  m_context.activity.selectRoll(made);
                  Q_EMIT importEnded();
              })
        .onFailed(this, [this, made] {
            // The count is only for the log; the roll is there all the same.
            m_context.activity.selectRoll(made);
            Q_EMIT importEnded();
        });
}

void PhotoImporterViewModifier::showImportError(const QString& message)
{
    m_context.activity.setLatestError(MetadataWriteError::fileImport(message));
    m_context.activity.setShowError(true);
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
