#pragma once

#include "Binding.h"
#include "FilmProcess.h"
#include "ModelForm.h"
#include "RKFilmStock.h"

#include <QList>

class CommittingLineEdit;
class QAbstractButton;
class QButtonGroup;
class QComboBox;
class QLineEdit;

// The rows of a film stock: "Make:", "Name:", "Speed:", "Type:" (negative
// or reversal), "Process:" (one of the processes given), "White Balance:"
// (disabled while the process is the built-in black-and-white one) and the
// file-name rows. The form never changes the colour balance by itself.
class FilmStockForm : public ModelForm
{
    Q_OBJECT

public:
    FilmStockForm(Binding<RKFilmStock> filmStock, QList<FilmProcess> processes, QWidget* parent = nullptr);

    // The processes offered, in this order (the host's list changed).
    void setProcesses(const QList<FilmProcess>& processes);

    // EXIF stores film speed in 16 bits: whole numbers from 1 to 65,535.
    static std::optional<qint64> parseSpeed(const QString& text);

    QLineEdit* manufacturerField() const { return m_manufacturer; }
    QLineEdit* nameField() const { return m_name; }
    CommittingLineEdit* speedField() const { return m_speed; }
    QAbstractButton* negativeButton() const;
    QAbstractButton* reversalButton() const;
    QComboBox* processPicker() const { return m_process; }
    QComboBox* colorBalancePicker() const { return m_colorBalance; }
    QLineEdit* filenameField() const { return m_filename; }

private:
    void edit(const std::function<void(RKFilmStock&)>& change);
    void commitSpeed();
    void showProcesses();
    void showChoices();

    Binding<RKFilmStock> m_filmStock;
    QList<FilmProcess> m_processes;
    QLineEdit* m_manufacturer;
    QLineEdit* m_name;
    CommittingLineEdit* m_speed;
    QButtonGroup* m_type;
    QComboBox* m_process;
    QComboBox* m_colorBalance;
    QLineEdit* m_filename;
};
