#include "SettingsWindow.h"

#include "AppContext.h"
#include "AppSymbols.h"
#include "FilmProcessTable.h"
#include "GeneralPreferences.h"
#include "ScreenFit.h"
#include "ScrollingContent.h"
#include "UpdatesPreferencesView.h"
#include "WheelGuard.h"

#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int settingsWidth = 600;

} // namespace

SettingsWindow::SettingsWindow(AppContext& context, SoftwareUpdater& updater, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setObjectName(u"Settings"_s);
    setWindowTitle(u"Settings"_s);
    setModal(false);

    m_tabs->addTab(new GeneralPreferences(context, m_tabs), appSymbolIcon(u"gearshape"_s), u"General"_s);
    m_tabs->addTab(new FilmProcessTable(context, m_tabs), appSymbolIcon(u"flask"_s), u"Film Processes"_s);
    m_tabs->addTab(new UpdatesPreferencesView(updater, m_tabs), appSymbolIcon(u"arrow.down.circle"_s), u"Updates"_s);

    auto* layout = new QVBoxLayout(this);
    // A tab taller than the screen has room for scrolls.
    layout->addWidget(new ScrollingContent(m_tabs, this));
    WheelGuard::guardValueControls(this);

    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::fitSelectedTab);
    fitSelectedTab();
}

void SettingsWindow::fitSelectedTab()
{
    // A tab widget asks every page for its size; only the selected one
    // counts here. Pages left out are Ignored, which takes them out of the
    // minimum, and the selected page's own size replaces its minimum.
    QWidget* page = m_tabs->currentWidget();
    for (int index = 0; index < m_tabs->count(); ++index) {
        const QSizePolicy::Policy policy = m_tabs->widget(index) == page ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_tabs->widget(index)->setSizePolicy(policy, policy);
    }
    const int pageMinimum = qMax(page->minimumSizeHint().height(), 0);
    const int pageHeight = qMax(page->sizeHint().height(), pageMinimum);
    const int tabsHeight = m_tabs->minimumSizeHint().height() - pageMinimum + pageHeight;
    const int margins = layout()->contentsMargins().top() + layout()->contentsMargins().bottom();
    setFixedWidth(settingsWidth);
    setMaximumHeight(tabsHeight + margins);
    resize(settingsWidth, tabsHeight + margins);
    // A taller tab would reach past the screen's edge.
    if (isVisible())
        ScreenFit::fit(this);
}
