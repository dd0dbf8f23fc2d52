#pragma once
#include <QPixmap>
#include <QString>

namespace kestamo {

// Pictures by their names ("GREEN", "REDL2", "10"), each loaded once.
class Pictures {
public:
    static QPixmap get(const QString& name);
    static bool has(const QString& name);
};

}  // namespace kestamo
