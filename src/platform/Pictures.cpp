#include "platform/Pictures.h"

#include <QFile>
#include <QHash>
#include <QtDebug>

#include "platform/Resources.h"

namespace kestamo {

namespace {
QString pathOf(const QString& name)
{
    return QStringLiteral(":/pictures/%1.png").arg(name);
}
}  // namespace

QPixmap Pictures::get(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    initResources();
    QPixmap pix(pathOf(name));
    if (pix.isNull()) {
#ifndef NDEBUG
        qCritical("Pictures: no picture named \"%s\" among the resources", qPrintable(name));
#endif
        return pix;  // not cached, so a picture added later is still found
    }
    cache.insert(name, pix);
    return pix;
}

bool Pictures::has(const QString& name)
{
    initResources();
    return QFile::exists(pathOf(name));
}

}  // namespace kestamo
