/*
 * Shows a picture over its parent with pure white masked out. whiteSeeThrough builds the mask,
 * setPicture sizes the widget to the picture, and the widget lets mouse events pass to what lies
 * beneath.
 */
#include "platform/TransparentImage.h"

#include <QBitmap>
#include <QPainter>

namespace kestamo {

QPixmap whiteSeeThrough(const QPixmap& picture)
{
    if (picture.isNull())
        return picture;
    QPixmap out = picture;
    out.setMask(picture.createMaskFromColor(Qt::white, Qt::MaskInColor));
    return out;
}

TransparentImage::TransparentImage(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void TransparentImage::setPicture(const QPixmap& picture)
{
    pix_ = whiteSeeThrough(picture);
    // A null picture keeps the widget's size; deviceIndependentSize keeps a high-DPI pixmap at its
    // logical size.
    if (!pix_.isNull())
        resize(pix_.deviceIndependentSize().toSize());
    update();
}

void TransparentImage::clearPicture()
{
    pix_ = QPixmap();
    update();
}

void TransparentImage::paintEvent(QPaintEvent*)
{
    if (pix_.isNull())
        return;
    QPainter p(this);
    p.drawPixmap(0, 0, pix_);
}

}  // namespace kestamo
