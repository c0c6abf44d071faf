#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

class QSocketNotifier;

// Watches a readable descriptor (a terminal that answers a title query, or a
// pipe) and calls the action with the window title of the first title report
// ("ESC ] digit ; title BEL") in each chunk of data that arrives. Chunks that
// are not UTF-8 or hold no report are passed over. At the end of the input it
// stops watching and emits finished(). The reader must live on a thread that
// runs an event loop; destroying it stops the watching. The descriptor stays
// the caller's.
class TerminalTitleReader : public QObject {
    Q_OBJECT

public:
    TerminalTitleReader(int descriptor, std::function<void(const QString&)> action, QObject* parent = nullptr);
    ~TerminalTitleReader() override;

    bool isReading() const;

    // The title of the first report in the text, or nothing.
    static std::optional<QString> titleIn(const QString& text);

Q_SIGNALS:
    void finished();

private:
    void readAvailable();
    void stop();

    int m_descriptor;
    std::function<void(const QString&)> m_action;
    QSocketNotifier* m_notifier;
};
