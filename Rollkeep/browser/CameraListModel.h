#pragma once

#include "ObservedQueries.h"
#include "QueryBinding.h"
#include "SidebarSelection.h"

#include <QAbstractItemModel>

#include <memory>
#include <optional>
#include <vector>

class DatabaseQueue;

// The Cameras tab's rows, three levels deep: one section per camera make
// (makes as exact texts, ordered by the catalogue's query), the cameras of
// that make, and under each camera the lenses linked to it.
//
// Each section observes its own cameras and each camera its own lenses, so
// the list follows every change of the camera, lens and camera-lens tables;
// each result is applied row by row (by make, camera id, lens id), so a view
// keeps its selection and which cameras it shows unfolded.
class CameraListModel : public QAbstractItemModel
{
    Q_OBJECT

public:
    explicit CameraListModel(DatabaseQueue& queue, QObject* parent = nullptr);
    ~CameraListModel() override;

    // A camera row: the camera; a lens row: the lens listed under its
    // camera's id; none for a make.
    std::optional<SidebarSelection> selectionAt(const QModelIndex& index) const;
    QModelIndex indexOf(const SidebarSelection& selection) const;
    QueryBinding<RKCamera::Makes>* makesQuery() const { return m_makes; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // One of the list's queries delivered a result and it was applied.
    void rowsUpdated();

private:
    struct Node;
    struct MakeNode;
    struct CameraNode;
    struct RowSignals;

    std::unique_ptr<MakeNode> makeSection(const QString& make);
    std::unique_ptr<CameraNode> makeCamera(MakeNode* owner, const RKCamera& camera);
    void makesDelivered();
    void camerasDelivered(MakeNode* section);
    void lensesDelivered(CameraNode* camera);
    QModelIndex indexOf(const MakeNode* section) const;
    QModelIndex indexOf(const CameraNode* camera) const;

    DatabaseQueue& m_queue;
    QueryBinding<RKCamera::Makes>* m_makes;
    std::vector<std::unique_ptr<MakeNode>> m_sections;
};
