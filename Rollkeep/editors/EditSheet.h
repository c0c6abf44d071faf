#pragma once

#include "Database.h"
#include "StoreError.h"
#include "TableRecord.h"

#include <QDialog>
#include <QLoggingCategory>

#include <optional>

class DatabaseQueue;
class QLabel;
class QPushButton;
class QVBoxLayout;

// The frame of the camera, film-stock and lens edit sheets: a working copy
// of one model that the sheet's form edits, with "Save" and "Cancel".
//
// Save is enabled while the copy may be stored. It writes, in one write
// transaction, only the fields the user changed in the sheet, so that what
// changed elsewhere meanwhile (another sheet, an import, the loaded-film
// menu) in the other fields stays; a model without id is inserted whole and
// the copy takes its new id. A model whose row was deleted meanwhile is not
// brought back, the save fails instead. A successful save closes the sheet;
// a failed one keeps it open with the error shown, so no edit is lost.
// Cancel (also Escape and closing the window) drops the edits; for a model
// made just for this sheet (removeOnCancel) it deletes the model's row
// first. Every outcome is logged at error level in the sheet's category,
// successes included.
//
// The presenter opens the sheet (window-modal) and learns only that it
// closed.
class EditSheet : public QDialog
{
    Q_OBJECT

public:
    bool removeOnCancel() const { return m_removeOnCancel; }
    QPushButton* saveButton() const { return m_saveButton; }
    QPushButton* cancelButton() const { return m_cancelButton; }
    // The last failed save's description; hidden until then.
    QLabel* errorLabel() const { return m_errorLabel; }

    // Cancel, whatever asked for it.
    void reject() override;

protected:
    using Category = const QLoggingCategory& (*)();

    EditSheet(DatabaseQueue& queue, bool removeOnCancel, Category logCategory, QWidget* parent);

    DatabaseQueue& queue() const { return m_queue; }
    Category category() const { return m_category; }
    // Puts the sheet's content above the buttons.
    void setContent(QWidget* content);
    // Call after every change of the copy.
    void updateSaveEnabled();

    virtual bool canSave() const = 0;
    // The copy's description, which names it in the log lines.
    virtual QString copyDescription() const = 0;
    // Stores the copy in the transaction (saveModel below); the id of an
    // inserted row.
    virtual std::optional<qint64> storeCopy(Database& database) const = 0;
    virtual void deleteCopy(Database& database) const = 0;
    // The copy was inserted as a new row with this id.
    virtual void copyInserted(qint64 id) = 0;
    // "Deleted %s to database" or "… from database".
    virtual QString deletedLine() const = 0;
    // Extra lines before saving or cancelling.
    virtual void aboutToSave() const { }
    virtual void aboutToCancel() const { }

    // Writes the fields in which `model` differs from `opened` (the model as
    // the sheet was opened on it) to the row with the model's id, or
    // inserts a model without id and returns the id it was given; a row
    // that is gone throws recordNotFound.
    template <typename Model>
    static std::optional<qint64> saveModel(Database& database, const Model& opened, const Model& model)
    {
        if (model.id) {
            if (!TableRecord::updateChanges(database, opened, model)) {
                throw StoreError(StoreError::Kind::recordNotFound,
                    tr("“%1” is no longer in the catalogue.").arg(model.description()));
            }
            return std::nullopt;
        }
        TableRecord::insert(database, model);
        return database.lastInsertRowId();
    }

private:
    void save();

    DatabaseQueue& m_queue;
    bool m_removeOnCancel;
    Category m_category;
    QVBoxLayout* m_layout;
    QLabel* m_errorLabel;
    QPushButton* m_saveButton;
    QPushButton* m_cancelButton;
};
