/*
 * Turns three levels of database queries into a tree that changes row by row. The makes query
 * fills m_sections; a section built there opens a query for its cameras, and a camera one for its
 * lenses. A delivery goes through updateKeyedRows with hooks that say how to key, build and
 * refresh a row, while RowSignals announces the changes to the views. Nodes live behind
 * unique_ptr, so the addresses stored in indexes hold while rows move; lenses are plain values, as
 * no index points at them.
 */
#include "CameraListModel.h"

#include "AppSymbols.h"
#include "KeyedRows.h"
#include "LabelRoles.h"
#include "LensLabel.h"
#include "LibraryRoles.h"
#include "ViewSupport.h"

// An index's internal pointer is the node of its parent row: none for a
// make, the make for a camera, the camera for a lens.
struct CameraListModel::Node
{
    // Tells which node type an index's untyped pointer leads to. The static casts below rely on
    // it, as they check nothing themselves.
    enum class Level { make, camera };
    explicit Node(Level level_)
        : level(level_)
    { }
    virtual ~Node() = default;
    const Level level;
};

struct CameraListModel::CameraNode : Node
{
    CameraNode(MakeNode* owner_, RKCamera camera_)
        : Node(Level::camera)
        , owner(owner_)
        , camera(std::move(camera_))
    { }
    // The query is a child of the model and would outlive the row, while its signal handler holds
    // this node's address. Deleting it here ends the connection together with the node.
    ~CameraNode() override { delete query; }
    // Points back to the section that owns this node through its cameras, so it stays valid for
    // the camera's whole life.
    MakeNode* const owner;
    RKCamera camera;
    std::vector<RKLens> lenses;
    QueryBinding<RKCamera::Lenses>* query = nullptr;
};

struct CameraListModel::MakeNode : Node
{
    explicit MakeNode(QString make_)
        : Node(Level::make)
        , make(std::move(make_))
    { }
    ~MakeNode() override { delete query; }
    const QString make;
    std::vector<std::unique_ptr<CameraNode>> cameras;
    QueryBinding<RKCamera::Cameras>* query = nullptr;
};

// The row signals of updateKeyedRows for rows under one parent index.
struct CameraListModel::RowSignals
{
    CameraListModel& model;
    QModelIndex parent;
    void beginRemove(int first, int last) { model.beginRemoveRows(parent, first, last); }
    void endRemove() { model.endRemoveRows(); }
    void beginInsert(int first, int last) { model.beginInsertRows(parent, first, last); }
    void endInsert() { model.endInsertRows(); }
    // Qt reads the target as the row, counted before the move, in front of which the moved row
    // lands: putting row 0 below row 1 takes 2, not 1.
    void beginMove(int from, int to) { model.beginMoveRows(parent, from, from, parent, to); }
    void endMove() { model.endMoveRows(); }
    void changed(int row)
    {
        const QModelIndex index = model.index(row, 0, parent);
        Q_EMIT model.dataChanged(index, index);
    }
};

CameraListModel::CameraListModel(DatabaseQueue& queue, QObject* parent)
    : QAbstractItemModel(parent)
    , m_queue(queue)
    , m_makes(new QueryBinding<RKCamera::Makes>(queue, RKCamera::Makes {}, this))
{
    connect(m_makes, &QueryBindingBase::resultDelivered, this, &CameraListModel::makesDelivered);
}

// Defaulted here, where the node types are complete, since destroying m_sections needs them. The
// sections go before QObject deletes the model's children, so a node's query is already gone by
// then and is not deleted twice.
CameraListModel::~CameraListModel() = default;

// The section is returned without cameras; they come later through camerasDelivered.
std::unique_ptr<CameraListModel::MakeNode> CameraListModel::makeSection(const QString& make)
{
    auto section = std::make_unique<MakeNode>(make);
    MakeNode* node = section.get();
    node->query = new QueryBinding<RKCamera::Cameras>(m_queue, RKCamera::Cameras { make }, this);
    connect(node->query, &QueryBindingBase::resultDelivered, this, [this, node] { camerasDelivered(node); });
    return section;
}

// The owner has to be the section that will hold the new node, because indexOf looks for the
// camera among its owner's cameras.
std::unique_ptr<CameraListModel::CameraNode> CameraListModel::makeCamera(
    MakeNode* owner, const RKCamera& camera)
{
    auto row = std::make_unique<CameraNode>(owner, camera);
    CameraNode* node = row.get();
    node->query = new QueryBinding<RKCamera::Lenses>(m_queue, RKCamera::Lenses { camera }, this);
    connect(node->query, &QueryBindingBase::resultDelivered, this, [this, node] { lensesDelivered(node); });
    return row;
}

void CameraListModel::makesDelivered()
{
    struct Hooks : RowSignals
    {
        QString key(const std::unique_ptr<MakeNode>& node) const { return node->make; }
        QString key(const QString& make) const { return make; }
        std::unique_ptr<MakeNode> make(const QString& text) const { return model.makeSection(text); }
        // The make is both key and content, so a row with an equal key has nothing to refresh.
        bool refresh(std::unique_ptr<MakeNode>&, const QString&) const { return false; }
    } hooks { { *this, {} } };
    const QStringList makes = m_makes->value();
    updateKeyedRows(m_sections, std::vector<QString>(makes.begin(), makes.end()), hooks);
    Q_EMIT rowsUpdated();
}

void CameraListModel::camerasDelivered(MakeNode* section)
{
    // The parent index is worked out anew for each delivery, because the section may have moved to
    // another row since the last one.
    struct Hooks : RowSignals
    {
        MakeNode* section;
        // Keyed by id, so a camera whose model name is edited keeps its node and the lenses below
        // it. A record without an id gets the key -1.
        qint64 key(const std::unique_ptr<CameraNode>& node) const { return node->camera.id.value_or(-1); }
        qint64 key(const RKCamera& camera) const { return camera.id.value_or(-1); }
        std::unique_ptr<CameraNode> make(const RKCamera& camera) const
        {
            return model.makeCamera(section, camera);
        }
        bool refresh(std::unique_ptr<CameraNode>& node, const RKCamera& camera) const
        {
            // An equal record also leaves the lens query as it is.
            if (node->camera == camera)
                return false;
            node->camera = camera;
            // The lens query was built from the old record and is given the new one. The lenses
            // already listed stay until it delivers.
            node->query->setQuery(RKCamera::Lenses { camera });
            return true;
        }
    } hooks { { *this, indexOf(section) }, section };
    const QList<RKCamera>& cameras = section->query->value();
    updateKeyedRows(section->cameras, std::vector<RKCamera>(cameras.begin(), cameras.end()), hooks);
    Q_EMIT rowsUpdated();
}

void CameraListModel::lensesDelivered(CameraNode* camera)
{
    // A lens row is the record itself: nothing hangs below it, so building one is a copy and
    // refreshing one an assignment.
    struct Hooks : RowSignals
    {
        qint64 key(const RKLens& lens) const { return lens.id.value_or(-1); }
        RKLens make(const RKLens& lens) const { return lens; }
        bool refresh(RKLens& row, const RKLens& lens) const
        {
            if (row == lens)
                return false;
            row = lens;
            return true;
        }
    } hooks { { *this, indexOf(camera) } };
    const QList<RKLens>& lenses = camera->query->value();
    updateKeyedRows(camera->lenses, std::vector<RKLens>(lenses.begin(), lenses.end()), hooks);
    Q_EMIT rowsUpdated();
}

// Searches by address, because nodes do not store their row; moving rows then needs no
// renumbering. The index is invalid if the section is not in m_sections.
QModelIndex CameraListModel::indexOf(const MakeNode* section) const
{
    for (size_t row = 0; row < m_sections.size(); ++row) {
        if (m_sections[row].get() == section)
            return createIndex(int(row), 0, nullptr);
    }
    return {};
}

QModelIndex CameraListModel::indexOf(const CameraNode* camera) const
{
    const auto& cameras = camera->owner->cameras;
    for (size_t row = 0; row < cameras.size(); ++row) {
        // The pointer is stored as Node* because it is read back as Node*; a void pointer has to
        // return to the type it came from.
        if (cameras[row].get() == camera)
            return createIndex(int(row), 0, static_cast<Node*>(camera->owner));
    }
    return {};
}

std::optional<SidebarSelection> CameraListModel::selectionAt(const QModelIndex& index) const
{
    // A null pointer marks a make, which has no selection. The row is not compared with the
    // current rows, so the index has to be an up-to-date one.
    if (!index.isValid() || index.model() != this || !index.internalPointer())
        return std::nullopt;
    const auto* parentNode = static_cast<const Node*>(index.internalPointer());
    // The level is that of the parent: a make here means the index is a camera, and a camera means
    // it is a lens.
    if (parentNode->level == Node::Level::make) {
        const auto* section = static_cast<const MakeNode*>(parentNode);
        return SidebarSelection::camera(section->cameras[size_t(index.row())]->camera);
    }
    const auto* camera = static_cast<const CameraNode*>(parentNode);
    return SidebarSelection::lens(camera->lenses[size_t(index.row())], camera->camera.id);
}

QModelIndex CameraListModel::indexOf(const SidebarSelection& selection) const
{
    for (const auto& section : m_sections) {
        for (const auto& camera : section->cameras) {
            if (selection.kind() == SidebarSelection::Kind::camera && camera->camera.id == selection.id())
                return indexOf(camera.get());
            // A lens linked to several cameras has a row under each, so its id alone is not
            // enough. Lens 5 listed under camera 3 passes over camera 2, even if that one shows
            // lens 5 too.
            if (selection.kind() != SidebarSelection::Kind::lens
                || selection.listedUnder() != camera->camera.id)
                continue;
            for (size_t row = 0; row < camera->lenses.size(); ++row) {
                if (camera->lenses[row].id == selection.id())
                    return createIndex(int(row), 0, static_cast<Node*>(camera.get()));
            }
        }
    }
    return {};
}

QModelIndex CameraListModel::index(int row, int column, const QModelIndex& parent) const
{
    // Checks row and column against rowCount and columnCount, so the vectors below are read within
    // their bounds. A lens has no rows, so it gets no further as a parent.
    if (!hasIndex(row, column, parent))
        return {};
    if (!parent.isValid())
        return createIndex(row, column, nullptr);
    const auto* parentNode = static_cast<const Node*>(parent.internalPointer());
    // The parent is a make, so its row finds the section that the new camera index carries.
    if (!parentNode)
        return createIndex(row, column, static_cast<Node*>(m_sections[size_t(parent.row())].get()));
    // The parent is a camera, and the pointer it carries is its make. An index below the camera in
    // row 2 therefore carries that section's third camera node.
    const auto* section = static_cast<const MakeNode*>(parentNode);
    return createIndex(row, column, static_cast<Node*>(section->cameras[size_t(parent.row())].get()));
}

QModelIndex CameraListModel::parent(const QModelIndex& child) const
{
    // A make carries no pointer and sits at the top level, so its parent is the invalid root
    // index.
    if (!child.isValid() || !child.internalPointer())
        return {};
    const auto* parentNode = static_cast<const Node*>(child.internalPointer());
    if (parentNode->level == Node::Level::make)
        return indexOf(static_cast<const MakeNode*>(parentNode));
    return indexOf(static_cast<const CameraNode*>(parentNode));
}

int CameraListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(m_sections.size());
    // Children hang under column 0 only, as is usual for Qt tree models.
    if (parent.column() != 0)
        return 0;
    const auto* parentNode = static_cast<const Node*>(parent.internalPointer());
    if (!parentNode)
        return int(m_sections[size_t(parent.row())]->cameras.size());
    // The parent is a camera of this make, so its lenses are counted; a lens as parent falls
    // through to 0.
    if (parentNode->level == Node::Level::make)
        return int(static_cast<const MakeNode*>(parentNode)->cameras[size_t(parent.row())]->lenses.size());
    return 0;
}

int CameraListModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool CameraListModel::hasChildren(const QModelIndex& parent) const
{
    // A camera always unfolds, also to an empty group.
    if (parent.isValid() && parent.column() == 0 && parent.internalPointer()
        && static_cast<const Node*>(parent.internalPointer())->level == Node::Level::make)
        return true;
    // The root, a make and a lens go by their count. A camera without lenses thus reports children
    // here while its rowCount is 0.
    return rowCount(parent) > 0;
}

QVariant CameraListModel::data(const QModelIndex& index, int role) const
{
    // Turns away invalid indexes, those of another model and those beyond the current rows, so the
    // lookups below can use the row directly.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    if (!index.internalPointer()) {
        if (role == Qt::DisplayRole)
            return m_sections[size_t(index.row())]->make;
        if (role == LibraryRoles::section)
            return true;
        return {};
    }
    const auto* parentNode = static_cast<const Node*>(index.internalPointer());
    // The parent is a camera, so this is a lens, and LensLabel answers for whatever role is asked.
    if (parentNode->level == Node::Level::camera)
        return LensLabel(static_cast<const CameraNode*>(parentNode)->lenses[size_t(index.row())]).data(role);
    const RKCamera& camera = static_cast<const MakeNode*>(parentNode)->cameras[size_t(index.row())]->camera;
    switch (role) {
    case Qt::DisplayRole:
        return camera.model;
    case LabelRoles::symbol:
        return QStringLiteral("camera");
    case LibraryRoles::trailingSymbol:
        // Depends only on a film id being set; the film stock itself is not looked up. An empty
        // value means no badge.
        return camera.loadedFilmID ? QVariant(QStringLiteral("film.roll.135")) : QVariant();
    case Qt::ToolTipRole:
        return camera.loadedFilmID ? QVariant(localized(QStringLiteral("This camera has film loaded.")))
                                   : QVariant();
    default:
        return {};
    }
}

Qt::ItemFlags CameraListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Makes serve as headings: enabled but not selectable, which agrees with selectionAt giving
    // nothing for them.
    if (!index.internalPointer())
        return Qt::ItemIsEnabled;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}
