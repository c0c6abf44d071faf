/*
 * Paints and measures the rows of the roll tree from the model's roles. One piece of geometry is
 * shared: boxRect places the symbol's box, titleRect starts the title after it, and both painting
 * and the in-place editor use titleRect, so the editor opens over the name it replaces. Section
 * rows leave paint and sizeHint early and take headingFont in both, which keeps the measured
 * height in step with the drawn text.
 */
#include "FilmRollDelegate.h"

#include "AppSymbols.h"
#include "FilmRollListModel.h"
#include "ForegroundStyle.h"
#include "LabelRoles.h"
#include "ProgressLabel.h"
#include "SidebarProgressViewStyle.h"
#include "ViewSupport.h"

#include <QLineEdit>
#include <QPainter>

namespace {

// Between the symbol's box and the title.
constexpr int boxSpacing = 8;

// Centres the box in the row's height: a box 20 high in a row 28 high would start 4 pixels below
// the row's top.
QRect boxRect(const QStyleOptionViewItem& option)
{
    const QRect content = option.rect.adjusted(LabelDelegate::spacing, 0, -LabelDelegate::spacing, 0);
    const QSize box = ProgressLabel::iconBox;
    return {content.left(), content.top() + (content.height() - box.height()) / 2, box.width(), box.height()};
}

QFont headingFont(const QFont& base)
{
    QFont font = captionFont(base);
    font.setBold(true);
    return font;
}

} // namespace

FilmRollDelegate::FilmRollDelegate(QObject* parent)
    : LabelDelegate(parent)
{
}

QRect FilmRollDelegate::titleRect(const QStyleOptionViewItem& option)
{
    QRect rect = option.rect.adjusted(spacing, 0, -spacing, 0);
    // QRect::right() is the last pixel inside the box, hence the + 1. A box at left 10 and 20 wide
    // has right() 29, so the title starts at 29 + 1 + 8 = 38.
    rect.setLeft(boxRect(option).right() + 1 + boxSpacing);
    return rect;
}

void FilmRollDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (index.data(FilmRollListModel::isSectionRole).toBool()) {
        painter->save();
        painter->setFont(headingFont(opt.font));
        painter->setPen(foregroundColor(opt.palette, ForegroundLevel::secondary));
        // The heading stands 2 pixels above the row's bottom, so 8 of the 10 pixels that sizeHint
        // adds to the font height end up above it.
        painter->drawText(opt.rect.adjusted(spacing, 0, -spacing, -2), Qt::AlignLeft | Qt::AlignBottom,
                          index.data(Qt::DisplayRole).toString());
        painter->restore();
        return;
    }
    paintBackground(painter, opt);
    // A roll whose folder is away is drawn dimmed; its tooltip says why.
    if (index.data(FilmRollListModel::isAwayRole).toBool() && !(opt.state & QStyle::State_Selected))
        opt.palette.setColor(QPalette::Text, foregroundColor(opt.palette, ForegroundLevel::tertiary));

    const QRect box = boxRect(opt);
    if (index.data(FilmRollListModel::isWritingRole).toBool()) {
        // An invalid fraction is handed on as nullopt, not as 0, so that an unknown total is not
        // drawn as a write that has done nothing yet.
        const QVariant fraction = index.data(FilmRollListModel::progressRole);
        QRectF indicator(0, 0, 12, 12);
        indicator.moveCenter(QRectF(box).center());
        SidebarProgressViewStyle::paint(*painter, indicator,
                                        fraction.isValid() ? std::optional(fraction.toDouble()) : std::nullopt,
                                        opt.palette);
    } else {
        QRect icon(0, 0, iconSize, iconSize);
        icon.moveCenter(box.center());
        appSymbolIcon(index.data(LabelRoles::symbol).toString(), symbolColor(opt, index)).paint(painter, icon);
    }
    QString title = index.data(Qt::DisplayRole).toString();
    // The notice is added to the painted text only; the model's name, which editing works on,
    // stays as it is.
    if (index.data(FilmRollListModel::isSilentRole).toBool())
        title += QStringLiteral(" \u2014 exiftool is not answering");
    paintTitle(painter, opt, titleRect(opt), title);
}

QSize FilmRollDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    if (index.data(FilmRollListModel::isSectionRole).toBool()) {
        const QFontMetrics metrics(headingFont(opt.font));
        // A little air above each heading separates the sections.
        return {spacing * 2 + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
                metrics.height() + 10};
    }
    const QFontMetrics metrics(opt.font);
    // The taller of text and box decides the height, plus 8: with text 17 high and a box 20 high
    // the row is 28.
    return {spacing * 2 + ProgressLabel::iconBox.width() + boxSpacing
                + metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString()),
            qMax(metrics.height(), ProgressLabel::iconBox.height()) + 8};
}

QWidget* FilmRollDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(QStringLiteral("Name"));
    field->setAccessibleName(QStringLiteral("Name"));
    return field;
}

void FilmRollDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                            const QModelIndex&) const
{
    QRect rect = titleRect(option);
    // Moving the left edge out by 3 pixels leaves room for the field's own margin, so the edited
    // text stays close to where the name was painted.
    rect.setLeft(rect.left() - 3);
    editor->setGeometry(rect);
}
