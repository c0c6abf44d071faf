#pragma once

#include "Binding.h"

#include <QStringList>
#include <QWidget>

#include <functional>
#include <optional>

class QFileDialog;
class QLineEdit;
class QToolButton;

// A file or folder location shown in a read-only field, with a button that
// opens a file dialog to choose another. The chosen location is written into
// the bound value at once. The dialog starts where the bound value pointed
// when the control was made, else in `defaultPath`; a later change of the
// bound value from elsewhere does not change what the control shows.
class PathControl : public QWidget {
    Q_OBJECT

public:
    using Configuration = std::function<void(PathControl&)>;

    // `allowedContentTypes` are MIME types ("image/jpeg", "inode/directory"
    // for folders); absent allows any file.
    PathControl(Binding<std::optional<QString>> url, std::optional<QString> defaultPath = std::nullopt,
                std::optional<QStringList> allowedContentTypes = std::nullopt, Configuration configuration = {},
                QWidget* parent = nullptr);

    // The location the control shows.
    std::optional<QString> shownPath() const { return m_shown; }
    // Where the dialog opens.
    std::optional<QString> panelStart() const { return m_panelStart; }
    QToolButton* chooseButton() const { return m_choose; }
    QLineEdit* field() const { return m_field; }

    // Opens the dialog (window-modal, not blocking); a chosen location goes
    // through choose().
    QFileDialog* openPanel();
    // What the control does when a location has been chosen (or none is
    // held): shows it and writes it into the bound value.
    void choose(const std::optional<QString>& path);

private:
    void show(const std::optional<QString>& path);

    Binding<std::optional<QString>> m_url;
    std::optional<QStringList> m_allowedContentTypes;
    std::optional<QString> m_panelStart;
    std::optional<QString> m_shown;
    QLineEdit* m_field;
    QToolButton* m_choose;
};
