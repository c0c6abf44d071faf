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
#include "RollkeepError.h"
#include "StatusBar.h"
#include "ViewSupport.h"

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
    setAutoFillBackground(true);
    applyBackground();
    build();
    connect(&context.activity, &ActivityManager::selectedRollIDChanged, this, &RollView::build);
    connect(&context.activity, &ActivityManager::photoSelectionChanged, this,
        [this] { m_statusBar->setSelection(m_context.activity.photoSelection()); });
}

QStringList RollView::acceptedTypes(AppContext& context)
{
    std::optional<FilmRoll> roll;
    try {
        roll = context.database.read(
            [&](Database& database) { return context.activity.selectedRoll(database); });
    } catch (const RollkeepError&) {
        return {};
    }
    if (!roll || roll->isDirectory())
        return {};
    return RollManager::acceptedTypes();
}

void RollView::build()
{
    auto* column = static_cast<QVBoxLayout*>(layout());
    delete m_table;
    delete m_statusBar;

    const std::optional<qint64> rollID = m_context.activity.selectedRollID();
    m_table = new PhotoTable(m_context, rollID, this);
    m_table->setFrameShape(QFrame::NoFrame);
    connect(m_table, &PhotoTable::openPhotosRequested, this, [this](const QList<qint64>& photoIDs) {
        for (qint64 photoID : photoIDs)
            Q_EMIT m_context.activity.metadataViewerRequested(photoID);
    });
    const QStringList types = acceptedTypes(m_context);
    m_importer = new PhotoImporterViewModifier(m_context, m_table, types, true);
    // Among dropped files a collection takes only images.
    if (!types.isEmpty())
        new ImageDropGate(m_table);
    column->insertWidget(0, m_table, 1);

    m_statusBar = new StatusBar(m_context.database, rollID, this);
    m_statusBar->setContentsMargins(8, 4, 8, 4);
    m_statusBar->setSelection(m_context.activity.photoSelection());
    column->addWidget(m_statusBar);
}

void RollView::applyBackground()
{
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
    if (event->type() == QEvent::ApplicationPaletteChange)
        applyBackground();
    QWidget::changeEvent(event);
}
