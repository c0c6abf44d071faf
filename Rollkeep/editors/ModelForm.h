#pragma once

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

class QFormLayout;
class QLineEdit;

// The frame of the camera, film-stock and lens forms: rows of titled
// controls bound to a record the host holds, ending in the file-name rows
// (a divider, "Filename:" for the custom name with the default file name as
// its prompt, and a caption explaining it). Every edit goes straight into
// the host's record; the form writes nothing to the catalogue and checks
// nothing. After each edit every row shows the record again, so a row built
// from another field (the file-name prompt, a toggle's rows) follows it.
class ModelForm : public QWidget
{
    Q_OBJECT

public:
    // Shows the record as the host now holds it (after the host changed it).
    void refresh();

protected:
    explicit ModelForm(QWidget* parent);

    QFormLayout* form() const { return m_form; }

    // A required text: stored as typed, an emptied field as the empty text.
    QLineEdit* addTextRow(
        const QString& title, std::function<QString()> read, std::function<void(const QString&)> write);
    // An optional text: the empty text is stored as absent, anything else as typed.
    QLineEdit* addOptionalTextRow(const QString& title, std::function<std::optional<QString>()> read,
        std::function<void(const std::optional<QString>&)> write);
    // The closing rows; the prompt is shown verbatim.
    QLineEdit* addFilenameRows(const QString& explanation, std::function<std::optional<QString>()> read,
        std::function<void(const std::optional<QString>&)> write, std::function<QString()> defaultFilename);

    // Runs on every refresh.
    void onRefresh(std::function<void()> show);
    // A row spanning both columns.
    void addWideRow(QWidget* widget);
    // The default margin between two rows, once more.
    void addSpacing();

private:
    QFormLayout* m_form;
    QList<std::function<void()>> m_shows;
};
