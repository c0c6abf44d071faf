/*
 * Stacks a photo table, a divider and a status bar, and replaces the table and bar whenever the
 * selected roll changes. build() makes both for the roll selected at that moment, then starts a
 * database read that may later open the table to drops. Selection changes and folder checks are
 * passed on to whichever status bar is current. The background follows the application's palette
 * separately from all this.
 */
#include "RollView.h"

#include "ActivityManager.h"
#include "AppContext.h"
#include "DatabaseQueue.h"
#include "ImageDropGate.h"
#include "ImageFileDialog.h"
#include "NamedColors.h"
#include "PhotoImporterViewModifier.h"
#include "PhotoTable.h"
#include "RollManager.h"
#include "StatusBar.h"
#include "ViewSupport.h"
#include "WhenFinished.h"

#include <QApplication>
#include <QEvent>
#include <QVBoxLayout>

namespace {

// The grey of the column in a dark appearance.
constexpr double darkBackgroundLevel = 0.18;

} // namespace

RollView::RollView(AppContext& context, QWidget* parent)
    : QWidget(parent)
    , m_context(context)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(makeDivider(this));
    // Without this the column would not paint the Window colour that applyBackground() sets.
    setAutoFillBackground(true);
    applyBackground();
    // Runs before the connections below, whose handlers use m_statusBar without a null check.
    build();
    connect(&context.activity, &ActivityManager::selectedRollIDChanged, this, &RollView::build);
    connect(&context.activity, &ActivityManager::photoSelectionChanged, this,
        [this] { m_statusBar->setSelection(m_context.activity.photoSelection()); });
    connect(&context.rollManager, &RollManager::rollFolderChecked, this, [this](qint64 rollID) {
        if (m_statusBar->roll() == rollID)
            showFolderPresence();
    });
}

void RollView::showFolderPresence()
{
    const std::optional<qint64> rollID = m_statusBar->roll();
    // The roll is tested first, so the optional is not read when empty. With no roll, or a folder
    // that is not away, the bar is given nullopt, which replaces an earlier folder.
    const bool away = rollID && m_context.rollManager.awayRolls().contains(*rollID);
    m_statusBar->setAwayFolder(away ? m_context.rollManager.storageCoordinatorFolder(rollID) : std::nullopt);
}

QStringList RollView::acceptedTypes(const std::optional<FilmRoll>& roll)
{
    // An empty list is also the answer for a roll the database no longer has, and the caller then
    // leaves drops off.
    if (!roll || roll->isDirectory())
        return {};
    return RollManager::acceptedTypes();
}

void RollView::build()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    // Both are null on the first call. Deleting a widget also takes it out of the layout, which
    // leaves the divider alone at index 0; the table is then inserted above it and the bar added
    // below.
    delete m_table;
    delete m_statusBar;

    const std::optional<qint64> rollID = m_context.activity.selectedRollID();
    m_table = new PhotoTable(m_context, rollID, this);
    m_table->setFrameShape(QFrame::NoFrame);
    connect(m_table, &PhotoTable::openPhotosRequested, this, [this](const QList<qint64>& photoIDs) {
        for (qint64 photoID : photoIDs)
            Q_EMIT m_context.activity.metadataViewerRequested(photoID);
    });
    m_importer = new PhotoImporterViewModifier(m_context, m_table, {}, true);
    if (rollID)
        acceptDropsOnCollection(*rollID);
    column->insertWidget(0, m_table, 1);

    m_statusBar = new StatusBar(m_context.database, rollID, this);
    m_statusBar->setContentsMargins(8, 4, 8, 4);
    // A new bar has missed earlier selection signals, so it is handed the current selection.
    // showFolderPresence() asks the bar for its roll and so must follow its creation.
    m_statusBar->setSelection(m_context.activity.photoSelection());
    showFolderPresence();
    column->addWidget(m_statusBar);
}

void RollView::acceptDropsOnCollection(qint64 rollID)
{
    // Bound to the table: a roll read for a table that was replaced
    // meanwhile is never applied.
    whenFinished(m_table,
        m_context.database.readAsync([rollID](Database& database) { return FilmRoll::fetchOne(database, rollID); }),
        [this](const QFuture<std::optional<FilmRoll>>& read) {
            // A cancelled or failed read has no result to take, and drops stay off.
            if (read.isCanceled() || read.resultCount() == 0)
                return;
            const QStringList types = acceptedTypes(read.result());
            if (types.isEmpty())
                return;
            // The table is still the one this read was started for, so m_importer is the one
            // build() made with it.
            m_importer->setAcceptedTypes(types);
            // Among dropped files a collection takes only images.
            new ImageDropGate(m_table);
        });
}

void RollView::applyBackground()
{
    // Asks the application's palette, not the widget's own, which holds the background set here
    // last time and would keep giving the same answer.
    const bool dark = isDarkPalette(QApplication::palette());
    const QColor background = dark
        ? QColor::fromRgbF(darkBackgroundLevel, darkBackgroundLevel, darkBackgroundLevel)
        : QColor(Qt::white);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, background);
    colours.setColor(QPalette::Base, background);
    setPalette(colours);
}

void RollView::changeEvent(QEvent* event)
{
    // setPalette() sends PaletteChange, a different event, so applying the background does not
    // lead back here.
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyBackground();
    QWidget::changeEvent(event);
}
