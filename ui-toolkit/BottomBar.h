#pragma once

#include <QWidget>

#include <functional>

class QLabel;

// The strip under a table or list: a divider, then its content (add and
// remove buttons, or a status text) in a band 27 pixels high, drawn small and
// dimmed on the window's background.
class BottomBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int contentHeight = 27;
    using TextMaker = std::function<QString()>;

    explicit BottomBar(QWidget* content, QWidget* parent = nullptr);
    // A status text: `selected()` while something is selected, else
    // `emptySelection()`; only the chosen maker is called. The total does not
    // change the text.
    BottomBar(qint64 selectedCount, qint64 totalCount, TextMaker selected, TextMaker emptySelection,
              QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    // For the status-text form: shows the text for new counts.
    void setSelectionCounts(qint64 selectedCount, qint64 totalCount);

private:
    void build();

    QWidget* m_content;
    QLabel* m_text = nullptr;
    TextMaker m_selected;
    TextMaker m_emptySelection;
};
