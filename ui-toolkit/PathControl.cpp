/*
 * Links a bound optional path, a read-only field and a file dialog. The constructor reads the
 * binding once, for the field and the dialog's start. From then on data flows one way: openPanel()
 * makes a dialog, its fileSelected signal leads to choose(), and that updates the field and writes
 * the binding. Cancelling the dialog emits no such signal, so both stay as they were.
 */
#include "PathControl.h"

#include "UiToolkitLog.h"
#include "ViewSupport.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace {

const QString folderType = QStringLiteral("inode/directory");

} // namespace

PathControl::PathControl(Binding<std::optional<QString>> url, std::optional<QString> defaultPath,
                         std::optional<QStringList> allowedContentTypes, Configuration configuration, QWidget* parent)
    : QWidget(parent),
      m_url(std::move(url)),
      m_allowedContentTypes(std::move(allowedContentTypes)),
      m_field(new QLineEdit(this)),
      m_choose(new QToolButton(this))
{
    const std::optional<QString> current = m_url.get();
    // Fixed now: the dialog keeps starting here, also after another choice.
    m_panelStart = current ? current : defaultPath;

    m_field->setReadOnly(true);
    m_choose->setText(localized(QStringLiteral("Choose…")));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_field, 1);
    row->addWidget(m_choose);
    connect(m_choose, &QToolButton::clicked, this, &PathControl::openPanel);
    // Calls show() and not choose(), so building the control writes nothing to the binding; a
    // default path is not displayed, it only sets the dialog's start.
    show(current);
    // Runs last, so the callback finds the field, the button and the start path ready.
    if (configuration)
        configuration(*this);
}

void PathControl::show(const std::optional<QString>& path)
{
    m_shown = path;
    m_field->setText(path ? QDir::toNativeSeparators(*path) : QString());
    m_field->setToolTip(m_field->text());
}

QFileDialog* PathControl::openPanel()
{
    auto* dialog = new QFileDialog(this);
    // The dialog deletes itself when closed, so callers must not use the returned pointer after
    // that.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    // One folder type in the list switches the whole dialog to folders, and the other types are
    // then ignored.
    const bool folders = m_allowedContentTypes && m_allowedContentTypes->contains(folderType);
    dialog->setFileMode(folders ? QFileDialog::Directory : QFileDialog::ExistingFile);
    if (folders)
        dialog->setOption(QFileDialog::ShowDirsOnly);
    // An empty list sets no filter, just like an absent one.
    if (m_allowedContentTypes && !folders && !m_allowedContentTypes->isEmpty())
        dialog->setMimeTypeFilters(*m_allowedContentTypes);
    if (m_panelStart) {
        const QFileInfo start(*m_panelStart);
        // For a file /photos/a.jpg the dialog opens in /photos with a.jpg selected; a path that
        // does not exist takes that branch too.
        if (start.isDir()) {
            dialog->setDirectory(start.absoluteFilePath());
        } else {
            dialog->setDirectory(start.absolutePath());
            dialog->selectFile(start.fileName());
        }
    }
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& chosen) {
        choose(chosen.isEmpty() ? std::nullopt : std::optional<QString>(chosen));
    });
    dialog->open();
    return dialog;
}

// An absent path empties the field and is written to the binding as absent.
void PathControl::choose(const std::optional<QString>& path)
{
    show(path);
    m_url.set(path);
    qCDebug(lcPathControl).noquote() << QStringLiteral("Setting url to %1").arg(path ? *path : QStringLiteral("nil"));
}
