#pragma once

#include <QList>
#include <QMargins>
#include <QRect>

// Where a top-level window stands so that the user can reach it: its whole
// frame, title bar included, inside the available area of one screen (the
// screen less its panels and docks). A window's own geometry is its client
// area; the frame is that area with the decorations the window system draws
// around it. Pure arithmetic, so that every case can be tried without a
// window system.
namespace WindowPlacement {

// `frame` moved into `available`, and shrunk to it where it is larger.
QRect fitted(const QRect& frame, const QRect& available);

// The client area at which a window whose client area was `client`, with
// `margins` of decorations around it, shows its whole frame on a screen:
// on the area of `areas` that holds most of its frame, else on the first
// (the primary screen's). A frame already inside an area keeps its place,
// so a place saved and restored comes back unchanged.
QRect placed(const QRect& client, const QMargins& margins, const QList<QRect>& areas);

} // namespace WindowPlacement
