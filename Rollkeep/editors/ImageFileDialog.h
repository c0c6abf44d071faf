#pragma once

#include <QFileDialog>
#include <QStringList>

class QLabel;
class QPushButton;

// The open panel for images and folders together: several of either may be
// selected and opened at once. A double-click on a folder still walks into
// it; "Open" takes the selection as it stands, folders included. While only
// folders are selected the button says "Open Folder", and a line below the
// list says what opening a folder does.
class ImageFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit ImageFileDialog(QWidget* parent = nullptr);

    // The chosen files and folders, absolute, once the dialog was accepted.
    QStringList chosenPaths() const;

    // The name filter listing every image type the desktop knows.
    static QString imageNameFilter();

    // The button that opens the selection, and the line about folders.
    QPushButton* openButton() const;
    QLabel* folderNote() const { return m_folderNote; }

    void accept() override;

private:
    QStringList selectedInView() const;
    // The name field holds text the user typed, not the names the base
    // dialog writes there for the selection.
    bool nameTyped() const;
    void followSelection();
    void followSelectionSoon();

    // Set when folders were opened; files come from the base dialog.
    QStringList m_chosenFolders;
    QLabel* m_folderNote;
    bool m_followPending = false;
};
