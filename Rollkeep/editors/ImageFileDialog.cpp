#include "ImageFileDialog.h"

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeDatabase>
#include <QPushButton>
#include <QSet>
#include <QTimer>
#include <QTreeView>

#include <algorithm>

ImageFileDialog::ImageFileDialog(QWidget* parent)
    : QFileDialog(parent)
    , m_folderNote(new QLabel(tr("Select a folder and choose Open Folder: it becomes a roll of its scans."), this))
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

    // A double-click walks into a folder, so nothing else would tell a new
    // user that a folder itself can be opened.
    m_folderNote->setTextFormat(Qt::PlainText);
    m_folderNote->setObjectName(QStringLiteral("folderNote"));
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(m_folderNote, grid->rowCount(), 0, 1, grid->columnCount());

    // The base dialog sets the button's text and state itself whenever the
    // selection, the typed name or the folder changes; the folder reading
    // is put on afterwards, once those updates are done.
    for (const char* name : {"listView", "treeView"}) {
        const auto* view = findChild<QAbstractItemView*>(QString::fromLatin1(name));
        if (view && view->selectionModel())
            connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, this,
                    &ImageFileDialog::followSelectionSoon);
    }
    if (const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        connect(name, &QLineEdit::textChanged, this, &ImageFileDialog::followSelectionSoon);
    connect(this, &QFileDialog::currentChanged, this, &ImageFileDialog::followSelectionSoon);
    connect(this, &QFileDialog::directoryEntered, this, &ImageFileDialog::followSelectionSoon);
    connect(this, &QFileDialog::filterSelected, this, &ImageFileDialog::followSelectionSoon);
}

QPushButton* ImageFileDialog::openButton() const
{
    const auto* buttons = findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    return buttons ? buttons->button(QDialogButtonBox::Open) : nullptr;
}

void ImageFileDialog::followSelectionSoon()
{
    if (m_followPending)
        return;
    m_followPending = true;
    QTimer::singleShot(0, this, [this] {
        m_followPending = false;
        followSelection();
    });
}

void ImageFileDialog::followSelection()
{
    const QStringList selection = selectedInView();
    const bool onlyFolders = !selection.isEmpty()
        && std::all_of(selection.cbegin(), selection.cend(), [](const QString& path) { return QFileInfo(path).isDir(); });
    // The base dialog leaves the name of a file selected before in the name
    // field, which would no longer say what is opened; text being typed
    // stays.
    if (auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); onlyFolders && name && !name->hasFocus())
        name->clear();
    // While a path is typed it is what the button opens, whatever typing it
    // selected on the way.
    if (!onlyFolders || nameTyped()) {
        setLabelText(QFileDialog::Accept, tr("&Open"));
        return;
    }
    setLabelText(QFileDialog::Accept, selection.size() == 1 ? tr("&Open Folder") : tr("&Open Folders"));
    // Selected folders are what "Open" takes.
    if (QPushButton* button = openButton())
        button->setEnabled(true);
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
        // Typing a path selects what it names as it goes, in whatever folder
        // that is; only what the user sees selected here counts.
        if (row.parent() != view->rootIndex())
            continue;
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

bool ImageFileDialog::nameTyped() const
{
    const auto* name = findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    const QString text = name ? name->text().trimmed() : QString();
    if (text.isEmpty())
        return false;
    // What the base dialog writes there for the selection: the selected
    // files' names, quoted when there are several; folders left out.
    QStringList files;
    for (const QString& path : selectedInView()) {
        if (!QFileInfo(path).isDir())
            files.append(QFileInfo(path).fileName());
    }
    if (files.size() > 1) {
        for (QString& file : files)
            file = u'"' + file + u'"';
    }
    return text != files.join(u' ');
}

void ImageFileDialog::accept()
{
    // Typed text is taken as in any open panel: a folder's path is gone
    // into, files are opened. Only folders selected in the list are opened
    // as rolls.
    if (nameTyped()) {
        m_chosenFolders.clear();
        QFileDialog::accept();
        return;
    }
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
