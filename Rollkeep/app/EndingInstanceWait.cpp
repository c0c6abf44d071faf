/*
 * Shows a dialog while another process finishes, and keeps trying to claim the catalogue from a
 * timer. wait() runs the dialog's own event loop; the first claim other than finishing is stored
 * as the outcome and closes it. Cancelling stores nothing, so an empty outcome means the user gave
 * up.
 */
#include "EndingInstanceWait.h"

#include "AppLog.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>

using namespace Qt::StringLiterals;

EndingInstanceWait::EndingInstanceWait(CatalogueInstance& instance, QWidget* parent)
    : QDialog(parent)
    , m_instance(instance)
    , m_retry(new QTimer(this))
{
    setObjectName(u"EndingInstanceWait"_s);
    setWindowTitle(u"Rollkeep"_s);
    auto* layout = new QVBoxLayout(this);
    auto* headline = new QLabel(u"<b>Rollkeep is finishing writing metadata into your scans.</b>"_s, this);
    layout->addWidget(headline);
    auto* explanation = new QLabel(
        u"The window that was quit still writes; Rollkeep opens here as soon as it is done."_s, this);
    explanation->setWordWrap(true);
    layout->addWidget(explanation);
    auto* busy = new QProgressBar(this);
    // Equal ends make the bar show activity without a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setAccessibleName(u"Waiting for the write to finish"_s);
    layout->addWidget(busy);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setToolTip(u"Do not open Rollkeep now; the write goes on."_s);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setMinimumWidth(420);

    m_retry->setInterval(retryInterval);
    connect(m_retry, &QTimer::timeout, this, &EndingInstanceWait::tryAgain);
    m_retry->start();
}

QString EndingInstanceWait::waitingLine(const QString& cataloguePath)
{
    return u"The Rollkeep running on the catalogue %1 is finishing writing metadata into scans before it ends; "
           u"this start opens its window once that is done."_s.arg(cataloguePath);
}

std::optional<CatalogueInstance::Claim> EndingInstanceWait::wait(CatalogueInstance& instance)
{
    // exec() below blocks until the dialog closes, so the line goes out first.
    std::fprintf(stderr, "%s\n", qUtf8Printable(waitingLine(instance.cataloguePath())));
    std::fflush(stderr);
    EndingInstanceWait note(instance);
    note.exec();
    if (!note.outcome())
        qCInfo(lcCatalogueInstance, "The wait for the ending Rollkeep was cancelled");
    return note.outcome();
}

void EndingInstanceWait::tryAgain()
{
    const CatalogueInstance::Claim claimed = m_instance.claimAfterEnding();
    // Silence counts as finishing until answerLimit has passed: 9 seconds after the last answer
    // the wait goes on, at 10 it ends with notAnswering.
    if (claimed == CatalogueInstance::Claim::finishing)
        return;
    // Another attempt must not follow a won claim: tryLock() starts by closing the descriptor,
    // which would let go of the lock just taken.
    m_retry->stop();
    m_outcome = claimed;
    // Closes the dialog for every final claim, notAnswering included; the caller must look at the
    // outcome.
    accept();
}
