/*
 * Drives a sheet whose subclass supplies the working copy through virtual methods. Save asks
 * canSave(), runs storeCopy() in a queue write, reports a new id through copyInserted() and
 * accepts the dialog; a RollkeepError instead fills the error label and leaves the sheet open.
 * Cancel goes through reject(), which may run deleteCopy() first and closes whether or not that
 * succeeds.
 */
#include "EditSheet.h"

#include "DatabaseQueue.h"
#include "ScrollingContent.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

EditSheet::EditSheet(DatabaseQueue& queue, bool removeOnCancel, Category logCategory, QWidget* parent)
    : QDialog(parent)
    , m_queue(queue)
    , m_removeOnCancel(removeOnCancel)
    , m_category(logCategory)
    , m_layout(new QVBoxLayout(this))
    , m_errorLabel(new QLabel)
{
    setWindowModality(Qt::WindowModal);
    setMinimumWidth(300);

    // Error texts include names the user typed, which must not be read as markup.
    m_errorLabel->setTextFormat(Qt::PlainText);
    m_errorLabel->setWordWrap(true);
    m_errorLabel->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette alert = m_errorLabel->palette();
    alert.setColor(QPalette::WindowText, QColor(Qt::red).darker(120));
    m_errorLabel->setPalette(alert);
    m_errorLabel->hide();

    auto* buttons = new QDialogButtonBox;
    m_saveButton = buttons->addButton(tr("Save"), QDialogButtonBox::AcceptRole);
    m_cancelButton = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    m_saveButton->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &EditSheet::save);
    connect(buttons, &QDialogButtonBox::rejected, this, &EditSheet::reject);

    m_layout->addWidget(m_errorLabel);
    m_layout->addWidget(buttons);
}

void EditSheet::setContent(QWidget* content)
{
    // Scrolls where the screen is smaller than the form (a large scale
    // factor on a laptop), so Save and Cancel stay on the screen.
    auto* scrolling = new ScrollingContent(content);
    // A Tab stop of its own, so that the keys scroll a long form; a screen
    // reader names it after the sheet.
    scrolling->setFocusPolicy(Qt::StrongFocus);
    // Takes the title as it is now, so a subclass sets its window title before calling
    // setContent().
    scrolling->setAccessibleName(windowTitle());
    // Index 0 puts the form above the error label and buttons; the stretch of 1 gives it the spare
    // height.
    m_layout->insertWidget(0, scrolling, 1);
}

// The constructor cannot call this, since canSave() is still pure virtual there; the subclass does
// so once its copy is ready.
void EditSheet::updateSaveEnabled()
{
    m_saveButton->setEnabled(canSave());
}

void EditSheet::save()
{
    if (!canSave())
        return;
    aboutToSave();
    const QString description = copyDescription();
    try {
        const std::optional<qint64> insertedID
            = m_queue.write([this](Database& database) { return storeCopy(database); });
        // Told only after the write has returned, so a failed insert leaves the copy without an id
        // and the next Save inserts it again.
        if (insertedID)
            copyInserted(*insertedID);
    } catch (const RollkeepError& error) {
        qCCritical(m_category, "Failed to save %s with error: %s", qUtf8Printable(description),
            qUtf8Printable(error.description()));
        // The two-argument arg() fills both places in one pass, so a "%2" inside the description
        // stays as it is.
        m_errorLabel->setText(tr("Could not save “%1”: %2").arg(description, error.description()));
        m_errorLabel->show();
        return;
    }
    qCCritical(m_category, "Saved %s to database", qUtf8Printable(description));
    accept();
}

void EditSheet::reject()
{
    aboutToCancel();
    if (m_removeOnCancel) {
        const QString description = copyDescription();
        try {
            m_queue.write([this](Database& database) { deleteCopy(database); });
            qCCritical(m_category, "%s", qUtf8Printable(deletedLine().arg(description)));
        } catch (const RollkeepError& error) {
            qCCritical(m_category, "Failed to delete %s with error: %s", qUtf8Printable(description),
                qUtf8Printable(error.description()));
        }
    }
    QDialog::reject();
}
