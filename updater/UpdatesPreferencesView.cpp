/*
 * Builds the page, fills it from the stored settings and then keeps the two in step. A user's
 * choice travels from a widget's clicked or activated signal to SoftwareUpdater or IncludeBetas,
 * and their change signals travel back to the show methods or straight to setChecked. Setting a
 * widget from code emits neither clicked nor activated, so a change shown here is not stored a
 * second time. The updater is held by reference and has to outlive the page.
 */
#include "UpdatesPreferencesView.h"

#include "IncludeBetas.h"
#include "RelativeDateText.h"
#include "SoftwareUpdater.h"
#include "UpdateFrequency.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// The form is fixed to this width and the captions' heights are measured at it, so both have to
// use the same number.
constexpr int formWidth = 300;
constexpr int pickerWidth = 100;

QString frequencyTitle(UpdateFrequency frequency)
{
    switch (frequency) {
    case UpdateFrequency::hourly:
        return u"Hourly"_s;
    case UpdateFrequency::daily:
        return u"Daily"_s;
    case UpdateFrequency::weekly:
        return u"Weekly"_s;
    }
    return {};
}

// A toggle whose title has a help text below it, in the caption font and
// the secondary colour, lined up with the title. Disabling the returned
// widget dims both.
QWidget* toggleWithHelp(QCheckBox* toggle, const QString& help, int width, QWidget* parent)
{
    auto* row = new QWidget(parent);
    // The toggle arrives without a parent. As the row's child it is deleted with the row and
    // disabled with it.
    toggle->setParent(row);
    // The caption is a separate label, so the help is also attached to the toggle itself for
    // assistive technology.
    toggle->setAccessibleDescription(help);
    auto* caption = new QLabel(help, row);
    caption->setWordWrap(true);
    QFont font = caption->font();
    // A 10 point font gives an 8.5 point caption.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    caption->setFont(font);
    QPalette palette = caption->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    caption->setPalette(palette);
    // The title starts after the check box's indicator and the gap that follows it. With an
    // indicator of 16 pixels and a gap of 6, the caption is indented by 22.
    const int indent = toggle->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, toggle)
        + toggle->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, toggle);
    // Word wrap, font and this margin must be set before the height is measured below, because
    // each of them changes where the text breaks.
    caption->setContentsMargins(indent, 0, 0, 0);
    // The wrapped text's height at the form's width, which a fixed-size form
    // would not ask for on its own.
    caption->setMinimumHeight(caption->heightForWidth(width));
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(toggle);
    column->addWidget(caption);
    return row;
}

} // namespace

UpdatesPreferencesView::UpdatesPreferencesView(SoftwareUpdater& updater, QWidget* parent)
    : QWidget(parent)
    , m_updater(updater)
    , m_betas(new IncludeBetas(this))
    , m_checkForUpdates(new QCheckBox(u"Check for Updates:"_s, this))
    , m_updateFrequency(new QComboBox(this))
    , m_checkNow(new QPushButton(u"Check Now\u2026"_s, this))
    , m_includeBetas(new QCheckBox(u"Download beta releases"_s))
    , m_automaticallyDownloads(new QCheckBox(u"Download updates automatically"_s))
    , m_sendsSystemProfile(new QCheckBox(u"Send anonymous system information"_s))
    , m_lastCheck(new QLabel(this))
{
    m_updateFrequency->setObjectName(u"updateFrequency"_s);
    m_updateFrequency->setAccessibleName(u"Update Frequency"_s);
    m_updateFrequency->setFixedWidth(pickerWidth);
    // Each entry carries its interval in seconds as item data. The activated handler reads that
    // number back and showUpdateFrequency searches for it, so the titles can change without
    // touching what is stored.
    for (UpdateFrequency frequency : UpdateFrequencies::allCases())
        m_updateFrequency->addItem(frequencyTitle(frequency), UpdateFrequencies::rawValue(frequency));

    auto* checks = new QHBoxLayout;
    checks->addSpacing(style()->pixelMetric(QStyle::PM_LayoutLeftMargin));
    checks->addWidget(m_checkForUpdates);
    checks->addWidget(m_updateFrequency);
    checks->addStretch();
    checks->addWidget(m_checkNow);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    auto* form = new QWidget(this);
    form->setFixedWidth(formWidth);
    form->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* toggles = new QVBoxLayout(form);
    toggles->setContentsMargins(0, 0, 0, 0);
    toggles->addWidget(toggleWithHelp(m_includeBetas,
        u"Test the latest versions before release. Hunt for bugs and provide feedback."_s, formWidth, form));
    // The whole row is kept, not just the toggle, so that showCheckForUpdates can dim the caption
    // together with it.
    QWidget* downloads = toggleWithHelp(
        m_automaticallyDownloads, u"Download new versions in the background when available."_s, formWidth, form);
    toggles->addWidget(downloads);
    m_downloadsRow = downloads;
    toggles->addWidget(toggleWithHelp(m_sendsSystemProfile,
        u"Provide information about your computer, such as operating system version, "
        u"computer model, and language to help guide development."_s,
        formWidth, form));

    auto* lastCheck = new QHBoxLayout;
    lastCheck->setContentsMargins(0, style()->pixelMetric(QStyle::PM_LayoutTopMargin), 0, 0);
    lastCheck->addWidget(new QLabel(u"Last check for updates:"_s, this));
    // The label would otherwise guess from its content whether to treat the text as markup.
    m_lastCheck->setTextFormat(Qt::PlainText);
    lastCheck->addWidget(m_lastCheck);
    lastCheck->addStretch();

    auto* page = new QVBoxLayout(this);
    page->addLayout(checks);
    page->addWidget(divider);
    page->addWidget(form, 0, Qt::AlignHCenter);
    page->addLayout(lastCheck);
    page->addStretch();

    // The change signals report only later changes, so the current values have to be read once
    // here. This must come after the downloads row is built, because showCheckForUpdates uses
    // m_downloadsRow, which is null until then.
    showCheckForUpdates();
    showUpdateFrequency();
    m_includeBetas->setChecked(IncludeBetas::includeBetaReleases());
    m_automaticallyDownloads->setChecked(m_updater.automaticallyDownloadsUpdates());
    m_sendsSystemProfile->setChecked(m_updater.sendsSystemProfile());
    showLastCheck();

    // Only the user's own choices are stored.
    connect(m_checkForUpdates, &QCheckBox::clicked, &m_updater,
        &SoftwareUpdater::setAutomaticallyChecksForUpdates);
    // The index is the row chosen by the user: row 1 is Daily and stores 86400.
    connect(m_updateFrequency, &QComboBox::activated, this, [this](int index) {
        m_updater.setUpdateCheckInterval(m_updateFrequency->itemData(index).toDouble());
    });
    connect(m_checkNow, &QPushButton::clicked, &m_updater, &SoftwareUpdater::checkForUpdates);
    // Beta releases are read and stored through static functions of IncludeBetas; the instance in
    // m_betas serves for its change signal.
    connect(
        m_includeBetas, &QCheckBox::clicked, this, [](bool on) { IncludeBetas::setIncludeBetaReleases(on); });
    connect(m_automaticallyDownloads, &QCheckBox::clicked, &m_updater,
        &SoftwareUpdater::setAutomaticallyDownloadsUpdates);
    connect(m_sendsSystemProfile, &QCheckBox::clicked, &m_updater, &SoftwareUpdater::setSendsSystemProfile);

    // These signals may also answer a choice made on this page. The widget then already has the
    // new value, and setting the same value again changes nothing.
    connect(&m_updater, &SoftwareUpdater::automaticallyChecksForUpdatesChanged, this,
        &UpdatesPreferencesView::showCheckForUpdates);
    connect(&m_updater, &SoftwareUpdater::updateCheckIntervalChanged, this,
        &UpdatesPreferencesView::showUpdateFrequency);
    connect(m_betas, &IncludeBetas::includeBetaReleasesChanged, m_includeBetas, &QCheckBox::setChecked);
    connect(&m_updater, &SoftwareUpdater::automaticallyDownloadsUpdatesChanged, m_automaticallyDownloads,
        &QCheckBox::setChecked);
    connect(&m_updater, &SoftwareUpdater::sendsSystemProfileChanged, m_sendsSystemProfile,
        &QCheckBox::setChecked);
    connect(&m_updater, &SoftwareUpdater::lastUpdateCheckDateChanged, this,
        &UpdatesPreferencesView::showLastCheck);
}

void UpdatesPreferencesView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // "Today" may have become "Yesterday" since the page was last shown.
    showLastCheck();
}

// Runs once from the constructor and again after each change signal, so the toggle and the two
// controls that depend on it move together.
void UpdatesPreferencesView::showCheckForUpdates()
{
    const bool on = m_updater.automaticallyChecksForUpdates();
    m_checkForUpdates->setChecked(on);
    // The interval and automatic downloads only mean something while checks are on.
    m_updateFrequency->setEnabled(on);
    // Disabling the row leaves the toggle's checked state alone, so the choice is still shown and
    // returns unchanged when checks are turned on again.
    m_downloadsRow->setEnabled(on);
}

// The interval is looked up among the entries' item data. 604800 finds Weekly; 7200 finds nothing,
// which gives index -1 and an empty picker, while the stored interval stays as it is.
void UpdatesPreferencesView::showUpdateFrequency()
{
    // An interval the page does not offer selects nothing.
    m_updateFrequency->setCurrentIndex(m_updateFrequency->findData(m_updater.updateCheckInterval()));
}

// The text is worked out against the current time at the moment of the call and does not age on
// its own, so both a new date and a new showing of the page have to come through here.
void UpdatesPreferencesView::showLastCheck()
{
    const std::optional<QDateTime> last = m_updater.lastUpdateCheckDate();
    m_lastCheck->setText(last ? relativeDateText(*last, QDateTime::currentDateTime()) : u"Never"_s);
}
