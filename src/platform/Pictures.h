#pragma once
#include <QPixmap>
#include <QString>

namespace kestamo {

// Pictures by their names ("GREEN", "REDL2", "10"), each loaded once.
class Pictures {
public:
    static QPixmap get(const QString& name);
    static bool has(const QString& name);
    // A picture as the screen draws it: on a screen of two or more device
    // pixels to a point, blown up by that whole number pixel for pixel, so
    // that pixel art stays sharp (Qt's own scaling of labels would blur it).
    // Sizes of widgets must come from deviceIndependentSize().
    static QPixmap forScreen(const QPixmap& picture);
    // The whole number of device pixels to a point pictures are drawn at.
    static int screenScale();
    // A PNG file or resource, read with Qt's own reader; null when unreadable.
    static QPixmap readPng(const QString& path);
    // Its size from the header alone; invalid when unreadable.
    static QSize pngSize(const QString& path);
};

}  // namespace kestamo
