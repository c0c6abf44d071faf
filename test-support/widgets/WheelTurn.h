#pragma once

#include <QApplication>
#include <QWheelEvent>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>

// Turns the mouse wheel by `notches` (up for positive) over the centre of
// `target`, as the window system delivers it: a wheel event the widget
// leaves alone goes on to its parents, which is what a test of scrolling
// past a control needs (an event a test merely sends stays with its receiver).
inline void turnWheel(QWidget* target, int notches)
{
    const QPointF local = QRectF(target->rect()).center();
    QWheelEvent event(local, target->mapToGlobal(local), QPoint(),
        QPoint(0, notches * QWheelEvent::DefaultDeltasPerStep), Qt::NoButton, Qt::NoModifier,
        Qt::NoScrollPhase, false);
    // notify(), not sendEvent(): sendEvent() takes the spontaneous mark off.
    QSpontaneKeyEvent::setSpontaneous(&event);
    QApplication::instance()->notify(target, &event);
}
