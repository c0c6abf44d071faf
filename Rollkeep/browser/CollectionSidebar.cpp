/*
 * Shows one library tab at a time, with a bar for adding and deleting below it. The stored tab
 * setting is the one source of the current tab: a click writes it, and showTab follows its change
 * signal. The delete button, the Delete key and the lists' own requests meet in confirmDelete,
 * which fixes the items, asks, and passes them to runDeletion. SidebarDeletion does the work, and
 * its outcome leads to deletionEnded, after a report if it failed.
 */
#include "CollectionSidebar.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "AppSymbols.h"
#include "BrowserLog.h"
#include "CameraList.h"
#include "Database.h"
#include "DatabaseQueue.h"
#include "DeleteConfirmation.h"
#include "FilmRollListModel.h"
#include "FilmRollSidebar.h"
#include "FilmStockList.h"
#include "FocusedEdit.h"
#include "ForegroundStyle.h"
#include "LensList.h"
#include "NavigationTab.h"
#include "NavigationTabGroup.h"
#include "PlainMessageBox.h"
#include "RollManager.h"
#include "SidebarButton.h"
#include "SidebarDeletion.h"
#include "UserDefaults.h"
#include "WhenFinished.h"

#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Gives the name that serves both the hint's count query and the comparison with the changed
// tables that the database reports.
QString tableOf(SidebarTabSelection tab)
{
    switch (tab) {
    case SidebarTabSelection::cameras:
        return QStringLiteral("camera");
    case SidebarTabSelection::lenses:
        return QStringLiteral("lens");
    case SidebarTabSelection::films:
        return QStringLiteral("filmStock");
    case SidebarTabSelection::filmRolls:
        return QStringLiteral("filmRoll");
    }
    return {};
}

} // namespace

CollectionSidebar::CollectionSidebar(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
    , m_filmRolls(new FilmRollSidebar(context))
    , m_stack(new QStackedWidget)
{
    m_lists[int(SidebarTabSelection::cameras)] = new CameraList(context);
    m_lists[int(SidebarTabSelection::lenses)] = new LensList(context);
    m_lists[int(SidebarTabSelection::films)] = new FilmStockList(context);
    // Stacked in raw-value order, so a tab's page is its raw value.
    for (LibraryList* list : m_lists) {
        // The lists are made without a parent; the stack takes ownership of them here.
        m_stack->addWidget(list);
        connect(list, &LibraryList::selectionChanged, this, &CollectionSidebar::refreshBar);
        connect(list, &LibraryList::deleteRequested, this,
                [this](const QSet<SidebarSelection>& rows) { confirmDelete(SidebarSelection::Delete::ofItems(rows)); });
    }
    // Added after the lists, so the raw value of the film rolls tab has to be the one following
    // theirs.
    m_stack->addWidget(m_filmRolls);

    QList<NavigationTab*> tabs;
    // The strip's order need not be the page order, so each tab carries its raw value to name its
    // page.
    for (SidebarTabSelection tab : SidebarTab::tabStripOrder())
        tabs.append(new NavigationTab(SidebarTab::title(tab), SidebarTab::systemImage(tab), SidebarTab::rawValue(tab),
                                      SidebarTab::helpText(tab)));
    m_tabGroup = new NavigationTabGroup(tabs, m_stack);
    // A click only writes the setting. The page changes when the setting announces the new value,
    // so a change made elsewhere takes the same path.
    connect(m_tabGroup, &NavigationTabGroup::tabChosen, &m_context.defaults, &UserDefaults::setTabSelection);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_tabGroup, 1);
    // Creates the hint and the buttons, which showTab uses, so it has to come before the call to
    // showTab below.
    column->addWidget(makeBottomBar());

    connect(&m_context.defaults, &UserDefaults::tabSelectionChanged, this, &CollectionSidebar::showTab);
    connect(&m_context.database, &DatabaseQueue::databaseChanged, this, &CollectionSidebar::tablesChanged);
    connect(&m_context.activity, &ActivityManager::selectedRollIDChanged, this, &CollectionSidebar::refreshBar);
    connect(&m_context.activity, &ActivityManager::metadataWritingChanged, this, &CollectionSidebar::refreshBar);
    // The signals report changes only, so the stored tab is shown once by hand.
    showTab();
}

QWidget* CollectionSidebar::makeBottomBar()
{
    auto* bar = new QWidget(this);
    auto* stack = new QVBoxLayout(bar);
    stack->setContentsMargins(8, 0, 0, 0);
    stack->setSpacing(0);

    m_hintRow = new QWidget(bar);
    auto* hintLayout = new QHBoxLayout(m_hintRow);
    hintLayout->setContentsMargins(4, 0, 0, 0);
    hintLayout->setSpacing(4);
    auto* arrow = new QLabel(m_hintRow);
    const QColor placeholder = palette().color(QPalette::PlaceholderText);
    arrow->setPixmap(appSymbolIcon(QStringLiteral("arrow.turn.left.down"), placeholder).pixmap(QSize(16, 16)));
    m_hint = new QLabel(m_hintRow);
    QPalette dimmed = m_hint->palette();
    dimmed.setColor(QPalette::WindowText, placeholder);
    m_hint->setPalette(dimmed);
    hintLayout->addWidget(arrow, 0, Qt::AlignBottom);
    hintLayout->addWidget(m_hint, 0, Qt::AlignTop);
    hintLayout->addStretch();
    // The hint keeps its place while hidden, so the list does not jump.
    QSizePolicy keepPlace = m_hintRow->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    m_hintRow->setSizePolicy(keepPlace);
    // Stays hidden until refreshHint has learnt that the table is empty.
    m_hintRow->hide();
    stack->addWidget(m_hintRow);

    auto* row = new QWidget(bar);
    row->setFixedHeight(27);
    auto* buttons = new QHBoxLayout(row);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(0);
    makeAddMenu();
    // makeAddMenu creates the button without a parent, so it is given one here.
    m_addButton->setParent(row);
    m_deleteButton = new SidebarButton(appSymbolIcon(QStringLiteral("minus")), QStringLiteral("Delete"),
                                       SidebarButtonStyle::sidebar(QBrush(Qt::transparent)), row);
    m_deleteButton->setToolTip(QStringLiteral("Delete"));
    connect(m_deleteButton, &QAbstractButton::clicked, this,
            [this] { confirmDelete(SidebarSelection::Delete::ofSelection()); });
    buttons->addWidget(m_addButton, 0, Qt::AlignVCenter);
    buttons->addWidget(m_deleteButton, 0, Qt::AlignVCenter);
    buttons->addStretch();
    stack->addWidget(row);
    return bar;
}

void CollectionSidebar::makeAddMenu()
{
    m_addButton = new QToolButton;
    m_addButton->setIcon(appSymbolIcon(QStringLiteral("plus"), foregroundColor(palette(), ForegroundLevel::secondary)));
    m_addButton->setAccessibleName(QStringLiteral("Add"));
    m_addButton->setToolTip(QStringLiteral("Add"));
    m_addButton->setAutoRaise(true);
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    // Hides the arrow that Qt draws on a tool button with a menu, leaving just the plus sign.
    m_addButton->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));
    m_addButton->setFixedSize(SidebarButton::fixedSize);

    m_addMenu = new QMenu(m_addButton);
    m_addMenu->addAction(QStringLiteral("New Collection"), this, [this] {
        // The roll is made asynchronously. The watcher brings the result back to this object and
        // belongs to it, so it goes with the sidebar if that is closed first.
        auto* watcher = new QFutureWatcher<FilmRoll>(this);
        connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
            watcher->deleteLater();
            // A failure is dropped: no roll was made, and nothing changes.
            try {
                // Asking for the result rethrows an exception that the work ended with, so the
                // call has to stay inside the try.
                m_context.activity.selectRoll(watcher->future().result());
            } catch (const std::exception&) {
            }
        });
        // Set after the connection is made, so a future that finishes at once is not missed.
        watcher->setFuture(m_context.rollManager.addRoll(m_context.defaults.fileSource()));
    });
    m_addMenu->addAction(QStringLiteral("Open Images…"), this, [this] {
        // Both import entries set this before the importer opens, one to false and the other to
        // true, so neither runs with a value left by the other.
        m_context.activity.setAddImagesToNewRoll(false);
        m_context.activity.setPresentFileImporter(true);
    });
    m_addMenu->addAction(QStringLiteral("Open Images in New Collection…"), this, [this] {
        m_context.activity.setAddImagesToNewRoll(true);
        m_context.activity.setPresentFileImporter(true);
    });
    m_addMenu->addSeparator();
    m_addMenu->addAction(QStringLiteral("New Camera…"), &m_context.activity, &ActivityManager::createCamera);
    m_addMenu->addAction(QStringLiteral("New Lens…"), &m_context.activity, &ActivityManager::createLens);
    m_addMenu->addAction(QStringLiteral("New Film Stock…"), &m_context.activity, &ActivityManager::createFilm);
    m_addButton->setMenu(m_addMenu);
}

SidebarTabSelection CollectionSidebar::tabSelection() const
{
    // Read from the settings at each call rather than kept here, so there is no second copy that
    // could differ.
    return SidebarTab::fromStored(m_context.defaults.tabSelection());
}

LibraryList* CollectionSidebar::libraryList(SidebarTabSelection tab) const
{
    // The film rolls page is not a LibraryList, so callers have to expect null for it.
    return tab == SidebarTabSelection::filmRolls ? nullptr : m_lists[int(tab)];
}

QSet<SidebarSelection> CollectionSidebar::currentSelection() const
{
    const SidebarTabSelection tab = tabSelection();
    // The film rolls tab takes its one item from the activity's selected roll. It has to be
    // handled first, because libraryList gives null for it.
    if (tab == SidebarTabSelection::filmRolls)
        return {SidebarSelection::filmRoll(m_context.activity.selectedRollID())};
    return libraryList(tab)->selection();
}

void CollectionSidebar::setCurrentSelection(const QSet<SidebarSelection>& selection)
{
    // Without a list, on the film rolls tab, the selected roll is left alone and only the bar is
    // refreshed.
    if (LibraryList* list = libraryList(tabSelection()))
        list->setSelection(selection);
    refreshBar();
}

void CollectionSidebar::showTab()
{
    const SidebarTabSelection tab = tabSelection();
    m_stack->setCurrentIndex(SidebarTab::rawValue(tab));
    m_tabGroup->setSelection(SidebarTab::rawValue(tab));
    // The text changes at once; whether the row is visible is settled later, when refreshHint's
    // count comes back.
    m_hint->setText(SidebarTab::emptyHint(tab));
    refreshHint();
    refreshBar();
}

// Counts the rows of the current tab's table in the background and shows the hint when there are
// none: 0 cameras show it, 4 hide it.
void CollectionSidebar::refreshHint()
{
    const QString table = tableOf(tabSelection());
    // Numbers the request so that a late answer can be told from the current one. If a switch from
    // cameras to lenses makes questions 4 and 5, the answer to 4 is dropped whenever it arrives
    // after 5 was asked.
    const quint64 question = ++m_hintQuestion;
    whenFinished(this,
        m_context.database.readAsync([table](Database& database) {
            // SQL cannot bind a table name as a value, so it is placed in the text; it comes from
            // the fixed names in tableOf.
            return database.scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\"").arg(table)).toLongLong() == 0;
        }),
        [this, question](const QFuture<bool>& empty) {
            if (question != m_hintQuestion)
                return;
            // A cancelled read or one without a result hides the hint. Both tests come before
            // result, which needs a value to be there.
            m_hintRow->setVisible(!empty.isCanceled() && empty.resultCount() > 0 && empty.result());
        });
}

void CollectionSidebar::refreshBar()
{
    const QSet<SidebarSelection> selection = currentSelection();
    // One refused item is enough to disable the button: of three selected items with one being
    // written, none can be deleted from here. An empty selection passes this test, so it is
    // checked separately below.
    const bool beingWritten = std::any_of(selection.cbegin(), selection.cend(), [this](const SidebarSelection& item) {
        return SidebarDeletion::refusal(m_context.activity, item).has_value();
    });
    m_deleteButton->setEnabled(!selection.isEmpty() && !beingWritten);
}

void CollectionSidebar::tablesChanged(const QSet<QString>& tables)
{
    // Changes to other tabs' tables are passed over, since showTab counts afresh when such a tab
    // is opened.
    if (tables.contains(tableOf(tabSelection()))) {
        refreshHint();
        refreshBar();
    }
}

void CollectionSidebar::keyPressEvent(QKeyEvent* event)
{
    // Delete in a list asks, as the delete button does, while there is
    // something to delete.
    if (event->key() == Qt::Key_Delete && event->modifiers() == Qt::NoModifier
        && !currentSelection().isEmpty()) {
        confirmDelete(SidebarSelection::Delete::ofSelection());
        event->accept();
        return;
    }
    // Other keys, and Escape with a modifier, get QWidget's usual handling.
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Escape empties the shown selection, or travels on when there is none.
    if (currentSelection().isEmpty()) {
        // An ignored key event is passed on by Qt to the parent widget.
        event->ignore();
        return;
    }
    setCurrentSelection({});
    event->accept();
}

void CollectionSidebar::confirmDelete(const SidebarSelection::Delete& request)
{
    // Set while a question is open, so a second request is dropped instead of stacking another box
    // on it.
    if (m_confirmation)
        return;
    // An edit still being typed goes to its record first, so what the user
    // sees there is what is stored (or deleted).
    FocusedEdit::commit();
    // What Delete removes is fixed now: a selection that changes while the
    // alert is open (an import or a new roll finishing, another window
    // choosing a roll, the tab switched) must not change what goes.
    const SidebarTabSelection tab = tabSelection();
    // A list's request brings its own rows, which may differ from the selection; the button and
    // the Delete key mean whatever is selected now.
    const QSet<SidebarSelection> items
        = request.kind == SidebarSelection::Delete::Kind::items ? request.items : currentSelection();
    // Asked again although refreshBar disables the button, because the Delete key and the lists'
    // requests do not pass through the button. One refusal stops the whole deletion before
    // anything is asked.
    for (const SidebarSelection& item : items) {
        if (const std::optional<QString> reason = SidebarDeletion::refusal(m_context.activity, item)) {
            showReport(QStringLiteral("This roll can't be deleted while it is being written."), *reason);
            return;
        }
    }
    QString title;
    QString message = QStringLiteral("You can't undo this action.");
    if (tab == SidebarTabSelection::filmRolls) {
        const std::optional<qint64> rollID = items.isEmpty() ? std::nullopt : items.begin()->rollID();
        std::optional<FilmRoll> roll;
        // The roll is read only for the title. If that fails, roll stays empty and rollTitle is
        // given the empty value.
        try {
            roll = m_context.database.read([&](Database& database) { return FilmRoll::fetchOne(database, rollID); });
        } catch (const std::exception&) {
        }
        title = DeleteConfirmation::rollTitle(roll);
    } else {
        title = DeleteConfirmation::title(items);
        message = DeleteConfirmation::message(items);
    }

    m_confirmation = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::NoButton, window());
    m_confirmation->setWindowModality(Qt::WindowModal);
    m_confirmation->setAttribute(Qt::WA_DeleteOnClose);
    setPlainMessage(*m_confirmation, title, message);
    QPushButton* cancel = m_confirmation->addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* remove = m_confirmation->addButton(QStringLiteral("Delete"), QMessageBox::DestructiveRole);
    // Cancel answers both Return and Escape, so deleting takes a deliberate choice of the other
    // button.
    m_confirmation->setDefaultButton(cancel);
    m_confirmation->setEscapeButton(cancel);
    // The items and the tab are copied into the handler, because open returns at once and the
    // click comes long after this method has ended.
    connect(remove, &QAbstractButton::clicked, this, [this, items, tab] { runDeletion(items, tab); });
    // Closed is done with, even before it is deleted.
    connect(m_confirmation, &QDialog::finished, this, [this] { m_confirmation = nullptr; });
    m_confirmation->open();
}

void CollectionSidebar::runDeletion(const QSet<SidebarSelection>& items, SidebarTabSelection tab)
{
    // The cast makes the argument match %lld whatever the width of the container's size type.
    qCInfo(lcCollectionSidebar, "Deleting %lld item(s)", qlonglong(items.size()));
    // The listed order is passed as a function, so it can be read when the deletion needs it
    // instead of being fixed here.
    auto* deletion = new SidebarDeletion(m_context, items.values(), [this] { return m_filmRolls->model()->listedOrder(); },
                                         this);
    connect(deletion, &SidebarDeletion::finished, this, &CollectionSidebar::deletionEnded);
    connect(deletion, &SidebarDeletion::failed, this, &CollectionSidebar::reportFailure);
    // Started after both connections, so an outcome reported during start is still heard.
    deletion->start();
    // Uses the tab from the time of the question, not the one shown now, so a tab switched
    // meanwhile keeps its selection.
    if (LibraryList* list = libraryList(tab))
        list->setSelection({});
    refreshBar();
}

// The list of what was not deleted must hold at least one name, since the title uses its first.
// With A deleted, B and C not, the title names B and the details give the reason, then "Deleted:
// A." and "Not deleted: B, C."
void CollectionSidebar::reportFailure(const QStringList& deleted, const QStringList& notDeleted, const QString& reason)
{
    QString details = reason;
    if (!deleted.isEmpty())
        details += QStringLiteral("\n\nDeleted: %1.").arg(deleted.join(QStringLiteral(", ")));
    details += QStringLiteral("\n\nNot deleted: %1.").arg(notDeleted.join(QStringLiteral(", ")));
    showReport(QStringLiteral("Could not delete the %1.").arg(notDeleted.first()), details);
    // The failed signal leads here instead of to deletionEnded, so listeners are told of the end
    // from here.
    Q_EMIT deletionEnded();
}

void CollectionSidebar::showReport(const QString& title, const QString& details)
{
    // Keeps one report at a time: one that is still open is deleted before the new one is built.
    delete m_failureReport.data();
    m_failureReport = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::Ok, window());
    m_failureReport->setWindowModality(Qt::WindowModal);
    m_failureReport->setAttribute(Qt::WA_DeleteOnClose);
    setPlainMessage(*m_failureReport, title, details);
    m_failureReport->open();
}
