#include "ImageFileDialog.h"

#include <QAbstractItemView>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QListView>
#include <QMimeDatabase>
#include <QSet>
#include <QTreeView>

#include <algorithm>

ImageFileDialog::ImageFileDialog(QWidget* parent)
    : QFileDialog(parent)
{
    // The platform dialogs cannot open folders and files in one selection.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setFileMode(QFileDialog::ExistingFiles);
    setAcceptMode(QFileDialog::AcceptOpen);
    setNameFilters({imageNameFilter(), tr("All Files (*)")});
    setWindowTitle(tr("Open Images"));
    // Folders are openable items here, not only places to walk into.
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>(QStringLiteral("listView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    for (QAbstractItemView* view : findChildren<QAbstractItemView*>(QStringLiteral("treeView")))
        view->setSelectionMode(QAbstractItemView::ExtendedSelection);
}

QString ImageFileDialog::imageNameFilter()
{
    QStringList patterns;
    const QList<QMimeType> types = QMimeDatabase().allMimeTypes();
    for (const QMimeType& type : types) {
        if (type.name().startsWith(u"image/"))
            patterns.append(type.globPatterns());
    }
    patterns.sort();
    patterns.erase(std::unique(patterns.begin(), patterns.end()), patterns.end());
    return tr("Images (%1)").arg(patterns.join(u' '));
}

QStringList ImageFileDialog::selectedInView() const
{
    const auto* list = findChild<QListView*>(QStringLiteral("listView"));
    const auto* tree = findChild<QTreeView*>(QStringLiteral("treeView"));
    const QAbstractItemView* view = (tree && tree->isVisible()) ? static_cast<const QAbstractItemView*>(tree)
                                                                 : static_cast<const QAbstractItemView*>(list);
    if (!view || !view->selectionModel())
        return {};
    QStringList paths;
    QSet<QString> seen;
    const QModelIndexList rows = view->selectionModel()->selectedRows();
    for (const QModelIndex& row : rows) {
        // The view may sit behind a sorting proxy; the file path role is the
        // file system model's and passes through it.
        const QString path = row.data(QFileSystemModel::FilePathRole).toString();
        if (!path.isEmpty() && !seen.contains(path)) {
            seen.insert(path);
            paths.append(QDir::cleanPath(QFileInfo(path).absoluteFilePath()));
        }
    }
    return paths;
}

void ImageFileDialog::accept()
{
    const QStringList selection = selectedInView();
    const bool anyFolder = std::any_of(selection.cbegin(), selection.cend(),
                                       [](const QString& path) { return QFileInfo(path).isDir(); });
    // "Open" with folders selected opens them; the base dialog would walk
    // into the folder instead.
    if (anyFolder) {
        m_chosenFolders = selection;
        QDialog::accept();
        return;
    }
    m_chosenFolders.clear();
    QFileDialog::accept();
}

QStringList ImageFileDialog::chosenPaths() const
{
    if (!m_chosenFolders.isEmpty())
        return m_chosenFolders;
    QStringList paths;
    for (const QString& file : selectedFiles())
        paths.append(QDir::cleanPath(file));
    return paths;
}
