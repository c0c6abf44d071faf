/*
 * Builds the Help menu's actions and joins them to the configured web addresses and an About box.
 * The link entries look up their address and open it through HelpLinks, which decides whether it
 * may be opened.
 */
#include "HelpCommands.h"

#include "BundleInfo.h"
#include "HelpLinks.h"

#include <QAction>
#include <QMenu>
#include <QMessageBox>

using namespace Qt::StringLiterals;

// The maker's entry takes its text once, here, whereas the About box asks for the name again when
// it opens.
HelpCommands::HelpCommands(QWidget* window, QObject* parent)
    : QObject(parent)
    , m_window(window)
    , m_help(new QAction(u"Rollkeep Help"_s, this))
    , m_maker(new QAction(HelpLinks::makerName(), this))
    , m_followUs(new QAction(u"Follow Us"_s, this))
    , m_about(new QAction(u"About Rollkeep"_s, this))
{
    // Platforms with an application menu, such as macOS, use this role to move the entry there.
    m_about->setMenuRole(QAction::AboutRole);
    // The addresses are read when chosen, so a changed setting counts at once.
    connect(m_help, &QAction::triggered, this, [] { HelpLinks::open(HelpLinks::helpURL()); });
    connect(m_maker, &QAction::triggered, this, [] { HelpLinks::open(HelpLinks::makerURL()); });
    connect(m_followUs, &QAction::triggered, this, [] { HelpLinks::open(HelpLinks::followUsURL()); });
    connect(m_about, &QAction::triggered, this, [this] {
        // The box shows rich text, so version and name are escaped before they go in. A missing
        // version leaves the place after the name empty.
        QMessageBox::about(m_window, u"About Rollkeep"_s,
                           u"<h3>Rollkeep %1</h3><p>A catalogue of your cameras, lenses, film stocks and rolls, "
                           u"writing their metadata into your scans.</p><p>%2</p>"_s
                               .arg(BundleInfo::main().shortVersion.value_or(QString()).toHtmlEscaped(),
                                    HelpLinks::makerName().toHtmlEscaped()));
    });
}

void HelpCommands::addTo(QMenu* menu, QAction* checkForUpdates)
{
    menu->addAction(m_help);
    menu->addSeparator();
    menu->addAction(m_maker);
    menu->addAction(m_followUs);
    menu->addSeparator();
    // The update action may be null, in which case the menu goes without it.
    if (checkForUpdates)
        menu->addAction(checkForUpdates);
    menu->addAction(m_about);
}
