/*
 * Builds the update window from a check result and keeps its own copy of the release. Text from
 * the feed is displayed as plain text, except for release notes that look like rich text. Links in
 * the notes and the download page both go through openWebPage(), and leaving by either button ends
 * the dialog through accept() or reject(), which emits finished.
 */
#include "UpdateAvailableDialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Only web pages are handed to the browser; a feed naming another scheme
// (a file, a custom handler) opens nothing.
void openWebPage(const QUrl& url)
{
    // QUrl stores the scheme in lower case, so an exact comparison also covers "HTTPS".
    if (url.scheme() == u"https" || url.scheme() == u"http")
        QDesktopServices::openUrl(url);
}

QLabel* wrappedLabel(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setWordWrap(true);
    // Without this a label guesses the format, and markup in a version string or error text could
    // be rendered.
    label->setTextFormat(Qt::PlainText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

UpdateAvailableDialog::UpdateAvailableDialog(
    const UpdateCheckResult& result, const QString& currentVersion, QWidget* parent)
    : QDialog(parent)
    , m_update(*result.update)
    , m_notes(new QTextBrowser(this))
    , m_openPage(new QPushButton(u"Open Download Page"_s, this))
{
    setWindowTitle(u"Software Update"_s);
    setObjectName(u"SoftwareUpdate"_s);

    auto* heading = new QLabel(u"A new version of Rollkeep is available!"_s, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(wrappedLabel(
        u"Rollkeep %1 is now available\u2014you have %2."_s.arg(m_update.displayVersion(), currentVersion),
        this));
    // With neither a file nor an error, as when automatic downloads are off, no line is added.
    if (result.downloadedFile)
        layout->addWidget(wrappedLabel(
            u"It has been downloaded to %1 and matches the update information. Rollkeep does not install it."_s
                .arg(*result.downloadedFile),
            this));
    else if (result.error)
        layout->addWidget(wrappedLabel(result.error->description(), this));

    layout->addWidget(new QLabel(u"Release Notes:"_s, this));
    // Clicks still emit anchorClicked, but the text browser does not load the target itself.
    m_notes->setOpenLinks(false);
    m_notes->setMinimumSize(420, 200);
    if (Qt::mightBeRichText(m_update.releaseNotes))
        m_notes->setHtml(m_update.releaseNotes);
    else
        m_notes->setPlainText(m_update.releaseNotes);
    connect(m_notes, &QTextBrowser::anchorClicked, this, &openWebPage);
    layout->addWidget(m_notes, 1);

    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(m_openPage, QDialogButtonBox::AcceptRole);
    buttons->addButton(QDialogButtonBox::Close);
    m_openPage->setDefault(true);
    // Connected to the click itself; the box's accepted signal is left unconnected, so
    // openDownloadPage() has to close the dialog.
    connect(m_openPage, &QPushButton::clicked, this, &UpdateAvailableDialog::openDownloadPage);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

void UpdateAvailableDialog::openDownloadPage()
{
    openWebPage(m_update.downloadPage());
    accept();
}
