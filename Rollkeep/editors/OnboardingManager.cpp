#include "OnboardingManager.h"
#include "OnboardingStepCases.h"

#include "DatabaseQueue.h"
#include "OnboardingLog.h"
#include "RollkeepError.h"

#include <exception>
#include <utility>

namespace {

// Saves the record (update of its row, else insert) and reads it back as stored.
template <typename Record> Record saveAndFetch(Database& database, const Record& record)
{
    record.save(database);
    const std::optional<qint64> id = record.id ? record.id : std::optional<qint64>(database.lastInsertRowId());
    return Record::fetchOne(database, id).value_or(record);
}

} // namespace

OnboardingManager::OnboardingManager(Step selection, DatabaseQueue& dbQueue, CustomsManager importer, QObject* parent)
    : QObject(parent)
    , m_dbQueue(dbQueue)
    , m_importer(std::move(importer))
    , m_selection(selection)
{
}

void OnboardingManager::setSelection(Step step)
{
    if (step == m_selection)
        return;
    m_selection = step;
    Q_EMIT selectionChanged(step);
}

void OnboardingManager::setNewCamera(const RKCamera& camera)
{
    if (camera == m_newCamera)
        return;
    m_newCamera = camera;
    Q_EMIT newCameraChanged();
}

void OnboardingManager::setNewLens(const RKLens& lens)
{
    if (lens == m_newLens)
        return;
    m_newLens = lens;
    Q_EMIT newLensChanged();
}

void OnboardingManager::setNewFilm(const RKFilmStock& film)
{
    if (film == m_newFilm)
        return;
    m_newFilm = film;
    Q_EMIT newFilmChanged();
}

void OnboardingManager::setIncludeDefaultModels(bool include)
{
    if (include == m_includeDefaultModels)
        return;
    m_includeDefaultModels = include;
    Q_EMIT includeDefaultModelsChanged(include);
}

bool OnboardingManager::next()
{
    if (isLastCase(m_selection)) {
        qCInfo(lcOnboardingManager, "At last onboarding step, saving models");
        try {
            const Saved saved = m_dbQueue.write([this](Database& database) { return save(database); });
            // Only now, with the transaction committed, do the records name
            // their rows: after a rollback they must not carry numbers that a
            // later insert could give to someone else's model.
            if (saved.camera)
                setNewCamera(*saved.camera);
            if (saved.lens)
                setNewLens(*saved.lens);
        } catch (const RollkeepError& error) {
            qCCritical(lcOnboardingManager, "Failed to save new models with error: %s", qUtf8Printable(error.description()));
            Q_EMIT saveFailed(error.description());
            return false;
        } catch (const std::exception& error) {
            qCCritical(lcOnboardingManager, "Failed to save new models with error: %s", error.what());
            Q_EMIT saveFailed(QString::fromLocal8Bit(error.what()));
            return false;
        }
        qCInfo(lcOnboardingManager, "Saved models, onboarding complete.");
        return true;
    }
    qCInfo(lcOnboardingManager, "Moving to next onboarding step");
    setSelection(nextCase(m_selection, false));
    return false;
}

void OnboardingManager::previous()
{
    qCInfo(lcOnboardingManager, "Moving to previous onboarding step");
    setSelection(previousCase(m_selection, false));
}

OnboardingManager::Saved OnboardingManager::save(Database& database) const
{
    // The sheet can come back over a full catalogue (its flag lives with
    // the settings, the catalogue with the data): the default models then
    // only fill in what is missing and change none of the user's rows.
    if (m_includeDefaultModels)
        m_importer.addMissingModels(database);

    Saved saved;
    if (m_newCamera.isValid()) {
        qCInfo(lcOnboardingManager, "Camera is valid, saving");
        saved.camera = saveAndFetch(database, m_newCamera);
    }
    if (m_newLens.isValid()) {
        qCInfo(lcOnboardingManager, "Lens is valid, saving");
        saved.lens = saveAndFetch(database, m_newLens);
    }
    if (m_newFilm.isValid()) {
        qCInfo(lcOnboardingManager, "Film is valid, saving");
        m_newFilm.save(database);
    }
    if (saved.camera && saved.lens) {
        qCInfo(lcOnboardingManager, "Camera & lens are valid, saving relationship");
        saved.camera->add(*saved.lens, database);
    }
    return saved;
}
