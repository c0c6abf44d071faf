#include "SettingsWindow.h"

#include "AppContext.h"
#include "AppSymbols.h"
#include "GeneralPreferences.h"

#include <QTabWidget>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr int settingsWidth = 600;

} // namespace

SettingsWindow::SettingsWindow(AppContext& context, QWidget* parent)
    : QDialog(parent), m_tabs(new QTabWidget(this))
{
    setObjectName(u"Settings"_s);
    setWindowTitle(u"Settings"_s);
    setModal(false);

    m_tabs->addTab(new GeneralPreferences(context, m_tabs), appSymbolIcon(u"gearshape"_s), u"General"_s);
    m_tabs->addTab(new QWidget(m_tabs), appSymbolIcon(u"flask"_s), u"Film Processes"_s);
    m_tabs->addTab(new QWidget(m_tabs), appSymbolIcon(u"arrow.down.circle"_s), u"Updates"_s);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);

    connect(m_tabs, &QTabWidget::currentChanged, this, &SettingsWindow::fitSelectedTab);
    fitSelectedTab();
}

void SettingsWindow::fitSelectedTab()
{
    // Pages other than the selected one must not take part in the size.
    for (int index = 0; index < m_tabs->count(); ++index) {
        const QSizePolicy::Policy policy = index == m_tabs->currentIndex() ? QSizePolicy::Preferred : QSizePolicy::Ignored;
        m_tabs->widget(index)->setSizePolicy(policy, policy);
    }
    layout()->activate();
    setFixedSize(settingsWidth, sizeHint().height());
}
