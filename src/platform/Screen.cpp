/*
 * Answers the primary screen's size through QGuiApplication, with a fixed size when Qt reports no
 * screen.
 */
#include "platform/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace kestamo {

QSize primaryScreenSize()
{
    if (const QScreen* s = QGuiApplication::primaryScreen())
        return s->size();
    return QSize(800, 600);
}

}  // namespace kestamo
