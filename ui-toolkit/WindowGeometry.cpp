#include "WindowGeometry.h"

#include "ScreenFit.h"
#include "WindowPlacement.h"

#include <QDataStream>
#include <QGuiApplication>
#include <QIODevice>
#include <QScreen>
#include <QWidget>

namespace {

constexpr quint32 formatMark = 0x524b5747; // "RKWG"
constexpr quint16 formatVersion = 1;
constexpr QDataStream::Version streamVersion = QDataStream::Qt_6_0;

} // namespace

QByteArray WindowGeometry::save(const QWidget* window)
{
    QByteArray saved;
    QDataStream stream(&saved, QIODevice::WriteOnly);
    stream.setVersion(streamVersion);
    stream << formatMark << formatVersion << window->normalGeometry() << ScreenFit::frameMargins(window)
           << window->isMaximized();
    return saved;
}

bool WindowGeometry::restore(QWidget* window, const QByteArray& saved)
{
    QDataStream stream(saved);
    stream.setVersion(streamVersion);
    quint32 mark = 0;
    quint16 version = 0;
    QRect client;
    QMargins margins;
    bool maximized = false;
    stream >> mark >> version >> client >> margins >> maximized;
    if (stream.status() != QDataStream::Ok || mark != formatMark || version != formatVersion || !client.isValid())
        return false;

    QList<QRect> areas;
    for (const QScreen* screen : QGuiApplication::screens())
        areas.append(screen->availableGeometry());
    // Until the window system frames a window, its decorations are taken to
    // be these; the screen fit of the window as it shows then finds it where
    // it is put here.
    ScreenFit::expectFrameMargins(margins);
    window->setGeometry(WindowPlacement::placed(client, margins, areas));
    if (maximized)
        window->setWindowState(window->windowState() | Qt::WindowMaximized);
    return true;
}
