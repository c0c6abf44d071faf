#pragma once

#include <QAbstractButton>
#include <QBrush>

#include <optional>

// How a sidebar button is filled behind its symbol.
struct SidebarButtonStyle {
    // Absent: the window's background, following the theme.
    std::optional<QBrush> backgroundColor;

    // The window's background behind the symbol.
    static SidebarButtonStyle sidebar() { return {}; }
    // Any fill (a colour, a gradient) behind the symbol.
    static SidebarButtonStyle sidebar(const QBrush& background) { return {background}; }
};

// The small square add and remove buttons at the foot of a sidebar list: a
// bold symbol on a plain fill, 29 by 24 pixels whatever room the layout
// offers, the whole rectangle clickable. The symbol is drawn in the secondary
// foreground, in the primary one while pressed, in the tertiary one while
// the button (or anything around it) is disabled. No border, no pressed fill.
class SidebarButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr QSize fixedSize{29, 24};

    SidebarButton(const QIcon& symbol, const QString& title, SidebarButtonStyle style = SidebarButtonStyle::sidebar(),
                  QWidget* parent = nullptr);

    QSize sizeHint() const override { return fixedSize; }
    QSize minimumSizeHint() const override { return fixedSize; }
    // The colour the symbol is drawn in now.
    QColor symbolColor() const;
    QBrush background() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SidebarButtonStyle m_style;
};
