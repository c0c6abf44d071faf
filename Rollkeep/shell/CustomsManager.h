#pragma once

#include "CameraLens.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QList>
#include <QObject>

#include <map>
#include <optional>

class Database;

// One models backup: cameras, lenses, film stocks and the pairings of
// cameras with lenses, each record with the identifier it had where the
// backup was made. The default models the application carries are one too.
struct CustomsManager {
    QList<RKCamera> cameras;
    QList<RKLens> lenses;
    QList<RKFilmStock> filmStocks;
    QList<CameraLens> cameraLenses;

    class ImportList;

    // Saves the backup's models into the catalogue inside the caller's write
    // transaction, leaving out those the list maps to false, then the
    // pairings. A record whose identifier is free, or names a row of the
    // same model (cameras and lenses: make and model; film stocks:
    // manufacturer, name and speed), is stored under that identifier; one
    // whose identifier names another model is inserted anew, so a record the
    // user made is never overwritten, and the pairings and loaded films of
    // the backup follow the new identifiers. Film stocks go first so that a
    // camera's loaded film exists when the camera is saved. The first
    // database error is thrown; the caller's transaction undoes the rest.
    void importModels(Database& database, const ImportList& importList) const;

    friend bool operator==(const CustomsManager&, const CustomsManager&) = default;
};

// Which models of a backup to import: an entry false leaves out the record
// with that identifier; an entry true, or none, lets it in.
class CustomsManager::ImportList : public QObject {
    Q_OBJECT

public:
    using Choices = std::map<std::optional<qint64>, bool>;

    explicit ImportList(bool importByDefault = true, QObject* parent = nullptr);

    bool importByDefault() const { return m_importByDefault; }

    const Choices& cameras() const { return m_cameras; }
    const Choices& lenses() const { return m_lenses; }
    const Choices& filmStocks() const { return m_filmStocks; }
    void setCameras(Choices choices);
    void setLenses(Choices choices);
    void setFilmStocks(Choices choices);

    // Whether the record with this identifier is to be imported.
    static bool includes(const Choices& choices, const std::optional<qint64>& id);

Q_SIGNALS:
    void camerasChanged();
    void lensesChanged();
    void filmStocksChanged();

private:
    bool m_importByDefault;
    Choices m_cameras;
    Choices m_lenses;
    Choices m_filmStocks;
};
