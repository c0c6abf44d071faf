#pragma once

#include "InfluxClient.h"

#include <QFuture>
#include <QObject>

#include <optional>

class ActivityManager;
class FilmRollWriter;
class InfluxPoint;

// Sends the usage counts to the metrics server: the size of the catalogue of
// models ("Database") each time the main view comes on screen, and a roll's
// image count ("FilmRoll") after each successful metadata write. A send
// never tells the user anything and never fails what triggered it; its
// outcome is only logged.
//
// The server's address, organisation and token are settings (UserDefaults);
// without an address nothing is ever sent, which one log line says when the
// logger is made.
class InfluxLogger : public QObject
{
    Q_OBJECT

public:
    // Bucket "Rollkeep", precision seconds, the given server; none sends nothing.
    explicit InfluxLogger(std::optional<InfluxClientOptions> server, QObject* parent = nullptr);

    // The process's one logger, made on first use from the settings and kept
    // for the application's life. Call on the GUI thread.
    static InfluxLogger& shared();
    // The client options the settings give; none without a server address,
    // or with one the token must not be sent to (plain http elsewhere than
    // this computer).
    static std::optional<InfluxClientOptions> optionsFromSettings();

    bool isSending() const { return m_client != nullptr; }

    // Counts the cameras, lenses and film stocks in one read on the activity
    // manager's queue and sends them. The future finishes when the outcome
    // is logged; it never fails.
    QFuture<void> logDatabase(ActivityManager& activity);
    // Sends the number of images the writer's last run wrote. The future
    // finishes when the outcome is logged; it never fails.
    QFuture<void> logFilmRoll(FilmRollWriter& writer);

private:
    // Adds the application's tags and writes the point, logging the outcome.
    QFuture<void> writePoint(InfluxPoint point);

    InfluxClient* m_client = nullptr;
};
