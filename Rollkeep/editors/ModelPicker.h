#pragma once

#include <QComboBox>
#include <QStringList>

#include <optional>

// The frame of the camera, lens and film-stock pickers: a single-choice
// list whose first row, "From Filename", stands for no model (the photo's
// model is then found from its file name), then a divider (left out in the
// inline style), then one row per model in the order of the picker's query.
//
// A choice is written only when the user makes it (activated); a list
// refreshed from the catalogue, or a picker shown for other records, writes
// nothing. A selection that is not among the rows (a deleted model, a lens
// not linked to the camera) leaves every row unselected.
class ModelPicker : public QComboBox
{
    Q_OBJECT

public:
    // "Camera", "Lens" or "Film Stock"; also the accessible name.
    QString title() const { return m_title; }
    // The inline style (in a menu) has no divider after "From Filename".
    bool isInline() const { return m_inline; }
    void setInline(bool isInline);
    // The row of the first model.
    int firstModelRow() const { return m_inline ? 1 : 2; }

protected:
    ModelPicker(const QString& title, QWidget* parent);

    // A name longer than the box ends in an ellipsis, not cut mid-letter.
    void paintEvent(QPaintEvent* event) override;

    // Rebuilds the rows below "From Filename" without any write; selects
    // the model row `selected` (an index into `texts`), "From Filename" for
    // nothing, or no row at all for -1.
    void setModelRows(const QStringList& texts, std::optional<qsizetype> selected);
    void selectModel(std::optional<qsizetype> selected);

    // The user chose a model (an index into the rows given), or "From
    // Filename" (nothing).
    virtual void modelChosen(std::optional<qsizetype> index) = 0;
    // The model row to show after a rebuild or a choice.
    virtual std::optional<qsizetype> selectedModel() const = 0;

    // The index given to setModelRows() that means "no row".
    static constexpr qsizetype notListed = -1;

private:
    void rebuildRows(const QStringList& texts, std::optional<qsizetype> selected);
    void rowActivated(int row);

    QString m_title;
    bool m_inline = false;
    QStringList m_texts;
};
