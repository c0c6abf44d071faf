/*
 * Builds two pages stacked in a fixed square, a prompt and a scrolling list, and lets the query of
 * folder rolls choose between them. Each delivery reaches foldersDelivered, which picks the page
 * and replaces the labels if the rolls differ from those last shown. The importer object is
 * attached to this widget, but nothing here adds a label for a drop: labels come only from query
 * results.
 */
#include "FolderImporter.h"

#include "AppContext.h"
#include "AppSymbols.h"
#include "FilmRollLabel.h"
#include "ForegroundStyle.h"
#include "ImageFileDialog.h"
#include "PhotoImporterViewModifier.h"
#include "RollManager.h"
#include "ViewSupport.h"

#include <QLabel>
#include <QScrollArea>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

constexpr int symbolSide = 128;
constexpr int padding = 12;

} // namespace

FolderImporter::FolderImporter(AppContext& context, QWidget* parent)
    : QGroupBox(parent)
    , m_context(context)
    , m_folders(
          new QueryBinding<FilmRoll::Query>(context.database, { FilmRoll::Query::Filter::isFolder }, this))
{
    auto* frame = new QVBoxLayout(this);
    frame->setContentsMargins(padding, padding, padding, padding);
    auto* content = new QWidget(this);
    // The fixed size is the inner widget's, so the box is larger: 200 plus a margin of 12 on both
    // sides makes 224, before any frame of its own.
    content->setFixedSize(side, side);
    frame->addWidget(content);
    m_pages = new QStackedLayout(content);

    m_prompt = new QWidget(content);
    QPalette dimmed = m_prompt->palette();
    applyForegroundLevel(dimmed, ForegroundLevel::secondary);
    m_prompt->setPalette(dimmed);
    auto* prompt = new QVBoxLayout(m_prompt);
    prompt->setContentsMargins(padding, padding, padding, padding);
    auto* symbol = new QLabel(m_prompt);
    symbol->setPixmap(
        appSymbolIcon(QStringLiteral("folder"), foregroundColor(palette(), ForegroundLevel::secondary))
            .pixmap(symbolSide, symbolSide));
    symbol->setFixedSize(symbolSide, symbolSide);
    // An icon may return a pixmap smaller than asked for; scaling makes it fill the 128 square
    // anyway.
    symbol->setScaledContents(true);
    prompt->addWidget(symbol, 0, Qt::AlignHCenter);
    auto* text = new QLabel(localized(QStringLiteral("Drop a folder to add a roll")), m_prompt);
    QFont headline = text->font();
    headline.setBold(true);
    text->setFont(headline);
    text->setAlignment(Qt::AlignCenter);
    text->setWordWrap(true);
    prompt->addWidget(text, 0, Qt::AlignHCenter);
    m_pages->addWidget(m_prompt);

    auto* scroll = new QScrollArea(content);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list = scroll;
    auto* rows = new QWidget(scroll);
    m_rows = new QVBoxLayout(rows);
    m_rows->setContentsMargins(padding, padding, padding, padding);
    // Top alignment keeps a few labels together instead of spreading them over the height of the
    // viewport.
    m_rows->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    scroll->setWidget(rows);
    m_pages->addWidget(m_list);
    // The prompt stays up until the first delivery.
    m_pages->setCurrentWidget(m_prompt);

    m_importer = new PhotoImporterViewModifier(context, this, RollManager::acceptedTypes(), false);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(m_folders, &QueryBindingBase::resultDelivered, this, &FolderImporter::foldersDelivered);
}

bool FolderImporter::showsPrompt() const
{
    return m_pages->currentWidget() == m_prompt;
}

QList<FilmRollLabel*> FolderImporter::labels() const
{
    // The labels are looked up among the list's descendants, so no separate list has to be kept in
    // step with the layout.
    return m_list->findChildren<FilmRollLabel*>();
}

void FolderImporter::foldersDelivered()
{
    const QList<FilmRoll>& rolls = m_folders->value();
    m_pages->setCurrentWidget(rolls.isEmpty() ? m_prompt : m_list);
    // The page is set before this test because m_shown starts out empty, so a first delivery
    // without rolls returns here. An unchanged result keeps the existing label widgets.
    if (rolls == m_shown)
        return;
    m_shown = rolls;
    // labels() collects the pointers first, so deleting does not disturb the loop; a deleted
    // widget also leaves its layout.
    for (FilmRollLabel* label : labels())
        delete label;
    for (const FilmRoll& roll : rolls)
        m_rows->addWidget(new FilmRollLabel(m_context, roll));
}
