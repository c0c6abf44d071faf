#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"

#include <QGroupBox>

struct AppContext;
class FilmRollLabel;
class PhotoImporterViewModifier;
class QStackedLayout;
class QVBoxLayout;

// A small fixed box onto which folders of scans are dropped, each becoming
// a roll tied to its folder. It lists the folder rolls there are, each with
// its roll label, scrolling when they do not fit; while there are none it
// shows a folder symbol and "Drop a folder to add a roll". No border is
// drawn while a drag hovers. The onboarding's folder step shows it.
class FolderImporter : public QGroupBox
{
    Q_OBJECT

public:
    static constexpr int side = 200;

    explicit FolderImporter(AppContext& context, QWidget* parent = nullptr);

    bool showsPrompt() const;
    QList<FilmRollLabel*> labels() const;
    PhotoImporterViewModifier* importer() const { return m_importer; }
    QueryBinding<FilmRoll::Query>* query() const { return m_folders; }

private:
    void foldersDelivered();

    AppContext& m_context;
    QueryBinding<FilmRoll::Query>* m_folders;
    QList<FilmRoll> m_shown;
    QStackedLayout* m_pages;
    QWidget* m_prompt;
    QWidget* m_list;
    QVBoxLayout* m_rows;
    PhotoImporterViewModifier* m_importer;
};
