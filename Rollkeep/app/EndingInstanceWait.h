#pragma once

#include "CatalogueInstance.h"

#include <QDialog>

#include <optional>

class QTimer;

// A start that found the Rollkeep on its catalogue finishing a write before
// it ends. The note says so, with the catalogue's name, while the start
// tries again in short attempts, its event loop never held up; it closes by
// itself once the catalogue is free (or the other instance turned out to
// hang), and the start goes on. Escape or "Cancel" ends the start instead.
class EndingInstanceWait : public QDialog {
    Q_OBJECT

public:
    // How often the catalogue is tried while the note is up.
    static constexpr int retryInterval = 200;

    EndingInstanceWait(CatalogueInstance& instance, QWidget* parent = nullptr);

    // Shows the note and waits: the claim that ended the wait (first,
    // handedOver or notAnswering), none when the user cancelled. Says on
    // standard error that this start waits, so that a start from a terminal
    // tells it too.
    static std::optional<CatalogueInstance::Claim> wait(CatalogueInstance& instance);

    // The line said on standard error, and the note's text.
    static QString waitingLine(const QString& cataloguePath);

    std::optional<CatalogueInstance::Claim> outcome() const { return m_outcome; }

private:
    void tryAgain();

    CatalogueInstance& m_instance;
    QTimer* m_retry;
    std::optional<CatalogueInstance::Claim> m_outcome;
};
