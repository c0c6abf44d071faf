#pragma once

#include "BackupContentType.h"
#include "CameraLens.h"
#include "FilmProcess.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <nlohmann/json.hpp>

#include <map>
#include <optional>

class Database;
class DatabaseQueue;
class ModelImportProgress;

// One models backup: cameras, lenses, film stocks, the pairings of cameras
// with lenses and the user's own film processes (the built-in ones are in
// every catalogue), each record with the identifier it had where the backup
// was made. The default models the application carries are one too.
struct CustomsManager {
    QList<RKCamera> cameras;
    QList<RKLens> lenses;
    QList<RKFilmStock> filmStocks;
    QList<CameraLens> cameraLenses;
    QList<FilmProcess> filmProcesses;

    class ImportList;
    struct Box;

    // The whole model catalogue in one blocking read: cameras and lenses in
    // the catalogue's order, film stocks by manufacturer, name and speed, the
    // pairings, then the processes that are not built in, by id. Throws the
    // database's error; no partial backup.
    static CustomsManager read(DatabaseQueue& dbQueue);
    static CustomsManager read(Database& database);

    // The document: an XML property list, or pretty JSON with every object's
    // keys sorted and slashes left unescaped. Absent optional values are left
    // out. Throws CodingError.
    QByteArray plistData() const;
    QByteArray jsonData() const;
    QByteArray data(BackupContentType type) const;

    // Reads a backup file, decoding it as JSON for that content type and as a
    // property list otherwise (also without one). Throws ModelsBackupError
    // with the reason a user can read: a missing, oversized or unreadable
    // file, or one that is not a backup.
    static CustomsManager fromFile(const QString& path, std::optional<BackupContentType> contentType);
    static CustomsManager decode(const QByteArray& bytes, BackupContentType contentType, const QString& source);

    // The models the application carries ("Rollkeep Backup.plist"), decoded
    // once per process on first use; four empty lists when the resource is
    // missing or unreadable, with a log line saying why.
    static const CustomsManager& defaultModels();
    // The same from another resource path (the default models' loader).
    static CustomsManager loadModels(const QString& resourcePath);

    // Keyed-document form: "cameras", "lenses", "filmStocks", "cameraLenses",
    // all four required when read, and "filmProcesses", which backups written
    // before it, and the default models, do not have (read as none).
    nlohmann::json toJson() const;
    static CustomsManager fromJson(const nlohmann::json& document);

    // Saves the backup's models into the catalogue inside the caller's write
    // transaction, leaving out those the list maps to false, then the
    // pairings (ModelImport.h): a record that is a catalogue row (the row's
    // identifier and identity, nothing contradicting) updates that row, one
    // equal to a row in every stored field is that row, and every other one
    // is inserted as new, so the user's own same-model records stay as they
    // are. A film process is the catalogue's of the same name, else added. Importing the same backup twice adds nothing the second time. The
    // first database error is thrown, or ModelImportProgress::Cancelled once
    // `progress` is cancelled; the caller's transaction undoes the rest.
    void importModels(Database& database, const ImportList& importList,
                      ModelImportProgress* progress = nullptr) const;
    // The onboarding's import: only models of an identity the catalogue does
    // not hold yet are inserted, and no existing row changes.
    void addMissingModels(Database& database) const;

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
