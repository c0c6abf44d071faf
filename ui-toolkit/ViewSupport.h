#pragma once

#include <QFont>
#include <QFrame>
#include <QString>
#include <QWidget>

// Small pieces the toolkit's widgets share.

// The text for `key` in the application's string table ("Localizable"
// context), or the key itself when no translation is installed.
QString localized(const QString& key);

// The text without the invisible marks that set the direction of text (the
// right-to-left marks between an Arabic date's numbers, the left-to-right
// mark of a Persian minus sign): they are no part of what the user reads,
// and a user typing what a field shows does not type them.
QString withoutDirectionMarks(QStringView text);

// The font of captions under or over a control: the given font, smaller.
QFont captionFont(const QFont& base);

// Makes `widget` and its children draw at the small control size (a smaller
// font; sizes follow from it).
void applySmallControlSize(QWidget* widget);

// The alignment to place `widget` with in a box layout: `alignment` for a
// widget that keeps its own size, none in the directions it wants to grow
// in, so that fields still fill the room they are given.
Qt::Alignment placement(const QWidget* widget, Qt::Alignment alignment);

// A thin horizontal separator line across its parent's width.
QFrame* makeDivider(QWidget* parent = nullptr);
