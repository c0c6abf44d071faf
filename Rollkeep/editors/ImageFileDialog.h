#pragma once

#include <QFileDialog>
#include <QStringList>

// The open panel for images and folders together: several of either may be
// selected and opened at once. A double-click on a folder still walks into
// it; "Open" takes the selection as it stands, folders included.
class ImageFileDialog : public QFileDialog {
    Q_OBJECT

public:
    explicit ImageFileDialog(QWidget* parent = nullptr);

    // The chosen files and folders, absolute, once the dialog was accepted.
    QStringList chosenPaths() const;

    // The name filter listing every image type the desktop knows.
    static QString imageNameFilter();

    void accept() override;

private:
    QStringList selectedInView() const;

    // Set when folders were opened; files come from the base dialog.
    QStringList m_chosenFolders;
};
