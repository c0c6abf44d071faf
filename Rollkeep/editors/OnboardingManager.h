#pragma once

#include "CustomsManager.h"
#include "OnboardingStep.h"
#include "RKCamera.h"
#include "RKFilmStock.h"
#include "RKLens.h"

#include <QObject>

class Database;
class DatabaseQueue;

// The state behind the onboarding sheet: the page shown, the first film
// stock, camera and lens the user fills in, and whether the default models
// are to be added. Moving between pages writes nothing; next() on the last
// page saves everything in one write transaction.
class OnboardingManager : public QObject {
    Q_OBJECT

public:
    using Step = OnboardingStep;

    OnboardingManager(Step selection, DatabaseQueue& dbQueue, CustomsManager importer, QObject* parent = nullptr);

    DatabaseQueue& dbQueue() const { return m_dbQueue; }
    const CustomsManager& importer() const { return m_importer; }

    // Each setter notifies only when the value changes.
    Step selection() const { return m_selection; }
    void setSelection(Step step);
    const RKCamera& newCamera() const { return m_newCamera; }
    void setNewCamera(const RKCamera& camera);
    const RKLens& newLens() const { return m_newLens; }
    void setNewLens(const RKLens& lens);
    const RKFilmStock& newFilm() const { return m_newFilm; }
    void setNewFilm(const RKFilmStock& film);
    bool includeDefaultModels() const { return m_includeDefaultModels; }
    void setIncludeDefaultModels(bool include);

    // On the last page: saves, and true when that succeeded (the onboarding
    // is then complete). On any other page: moves one page on, false.
    bool next();
    // One page back; stays on the first.
    void previous();

Q_SIGNALS:
    void selectionChanged(OnboardingStep step);
    void newCameraChanged();
    void newLensChanged();
    void newFilmChanged();
    void includeDefaultModelsChanged(bool include);
    // The save of next() failed, for this reason; nothing was stored.
    void saveFailed(const QString& description);

private:
    // The new camera and lens as stored, with their identifiers.
    struct Saved {
        std::optional<RKCamera> camera;
        std::optional<RKLens> lens;
    };

    // Inside the write transaction of next(): the default models when kept
    // (those of an identity the catalogue lacks), then every new record
    // that is valid, then the new camera's link to
    // the new lens. Throws the first error.
    Saved save(Database& database) const;

    DatabaseQueue& m_dbQueue;
    const CustomsManager m_importer;
    Step m_selection;
    RKCamera m_newCamera = RKCamera::new_();
    RKLens m_newLens = RKLens::new_();
    RKFilmStock m_newFilm = RKFilmStock::new_();
    bool m_includeDefaultModels = true;
};
