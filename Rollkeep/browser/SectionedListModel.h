#pragma once

#include "SidebarSelection.h"

#include <QAbstractItemModel>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// A library list of two levels: section headers (a make, a manufacturer),
// each with its rows, every row standing for one SidebarSelection. Sections
// are told apart by their titles as Unicode text (canonically equivalent
// titles are one section), rows within a section by their record's id. A new
// grouping is applied section by section and row by row, so a view keeps
// its selection and scroll position when one record changes.
//
// Subclasses give a row's data (its label) and fill the sections from their
// observed query.
class SectionedListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    struct Section
    {
        QString title;
        QList<SidebarSelection> rows;
    };

    explicit SectionedListModel(QObject* parent = nullptr);
    ~SectionedListModel() override;

    void setSections(const QList<Section>& sections);

    QList<Section> sections() const;
    // The row's selection; none for a section header or an invalid index.
    std::optional<SidebarSelection> selectionAt(const QModelIndex& index) const;
    // The row of that selection (by kind and id); invalid when not listed.
    QModelIndex indexOf(const SidebarSelection& selection) const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

protected:
    virtual QVariant rowData(const SidebarSelection& row, int role) const = 0;

private:
    struct SectionNode
    {
        QString title;
        std::vector<SidebarSelection> rows;
    };

    int sectionRow(const SectionNode* node) const;
    bool refreshSection(int row, SectionNode& node, const Section& section);

    std::vector<std::unique_ptr<SectionNode>> m_sections;
};
