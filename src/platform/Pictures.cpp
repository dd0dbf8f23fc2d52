#include "platform/Pictures.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QImageReader>
#include <QtDebug>

#include "platform/Resources.h"

namespace kestamo {

namespace {
QString pathOf(const QString& name)
{
    return QStringLiteral(":/pictures/%1.png").arg(name);
}
}  // namespace

QPixmap Pictures::readPng(const QString& path)
{
    // Every picture is a PNG: naming the format, and not guessing it, keeps
    // Qt from loading each image-format plugin to ask it.
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImageReader(&reader);
}

QSize Pictures::pngSize(const QString& path)
{
    QImageReader reader(path, QByteArrayLiteral("png"));
    reader.setAutoDetectImageFormat(false);
    return reader.size();
}

QPixmap Pictures::get(const QString& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    initResources();
    const QPixmap pix = forScreen(readPng(pathOf(name)));
    if (pix.isNull()) {
#ifndef NDEBUG
        qCritical("Pictures: no picture named \"%s\" among the resources", qPrintable(name));
#endif
        return pix;  // not cached, so a picture added later is still found
    }
    cache.insert(name, pix);
    return pix;
}

int Pictures::screenScale()
{
    // Decided once: the cache holds pictures at this scale.
    static const int scale = qMax(1, qRound(qApp ? qApp->devicePixelRatio() : 1.0));
    return scale;
}

QPixmap Pictures::forScreen(const QPixmap& picture)
{
    const int n = screenScale();
    if (n == 1 || picture.isNull() || picture.devicePixelRatio() != 1.0)
        return picture;
    QPixmap out = picture.scaled(picture.size() * n, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    out.setDevicePixelRatio(n);
    return out;
}

bool Pictures::has(const QString& name)
{
    initResources();
    return QFile::exists(pathOf(name));
}

}  // namespace kestamo
