#pragma once

#include <QStringList>
#include <QWidget>

#include <optional>

struct AppContext;
struct FilmRoll;
class ImageDropGate;
class PhotoImporterViewModifier;
class PhotoTable;
class StatusBar;

// The detail column of the main window: the selected roll's photo table (of
// every photo when no roll is selected), a divider and the status bar.
// Choosing another roll builds a new table and status bar, so the table's
// sort order starts afresh.
//
// The table takes drops of image files while the selected roll is a
// collection; a folder roll's photos come from its folder, and without a
// roll nothing can be dropped. Until the roll is read, nothing can. The table's double-click and "Edit Metadata"
// ask the activity manager for the photos' viewer windows.
//
// The status bar says when the selected roll's folder is away.
//
// The column is white in a light appearance and a dark grey otherwise.
class RollView : public QWidget
{
    Q_OBJECT

public:
    explicit RollView(AppContext& context, QWidget* parent = nullptr);

    PhotoTable* table() const { return m_table; }
    StatusBar* statusBar() const { return m_statusBar; }
    PhotoImporterViewModifier* importer() const { return m_importer; }

    // What may be dropped on the table for a roll: image files for a
    // collection, nothing for a folder roll or without a roll.
    static QStringList acceptedTypes(const std::optional<FilmRoll>& roll);

protected:
    void changeEvent(QEvent* event) override;

private:
    void build();
    // Lets the table take drops once the selected roll is known to be a
    // collection; read off the GUI thread, as the table's photos are.
    void acceptDropsOnCollection(qint64 rollID);
    void applyBackground();
    // What the roll manager last found of the shown roll's folder; no disk
    // is looked at here.
    void showFolderPresence();

    AppContext& m_context;
    PhotoTable* m_table = nullptr;
    StatusBar* m_statusBar = nullptr;
    PhotoImporterViewModifier* m_importer = nullptr;
};
