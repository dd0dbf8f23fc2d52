/*
 * Draws a button that is nothing but its picture, given either as a pixmap or as a name that is
 * read through Pictures on first use. A greyed copy for the disabled look is built lazily and
 * dropped whenever the picture changes.
 */
#include "platform/PictureButton.h"

#include <QEvent>
#include <QPainter>

#include "platform/Pictures.h"

namespace kestamo {

PictureButton::PictureButton(QWidget* parent) : QAbstractButton(parent)
{
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
}

void PictureButton::setPicture(const QPixmap& picture)
{
    picture_ = picture;
    pictureName_.clear();
    // The old greyed copy belongs to the old picture, so it is dropped to be rebuilt.
    dimmed_ = QPixmap();
    update();
}

void PictureButton::setPicture(const QString& name)
{
    picture_ = QPixmap();
    pictureName_ = name;
    dimmed_ = QPixmap();
    update();
}

const QPixmap& PictureButton::picture() const
{
    if (!pictureName_.isEmpty()) {
        picture_ = Pictures::get(pictureName_);
        pictureName_.clear();
    }
    return picture_;
}

void PictureButton::changeEvent(QEvent* event)
{
    // Enabling or disabling swaps between the picture and its greyed copy, so the button must
    // repaint.
    if (event->type() == QEvent::EnabledChange)
        update();
    QAbstractButton::changeEvent(event);
}

const QPixmap& PictureButton::dimmed() const
{
    // Greyed over its own shape only, so see-through corners stay see-through.
    if (dimmed_.isNull() && !picture().isNull()) {
        dimmed_ = picture_;
        QPainter painter(&dimmed_);
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.fillRect(QRect(QPoint(0, 0), picture_.deviceIndependentSize().toSize()), QColor(160, 160, 160, 170));
    }
    return dimmed_;
}

void PictureButton::paintEvent(QPaintEvent*)
{
    if (picture().isNull())
        return;
    QPainter painter(this);
    // The picture() call above has already filled picture_, so it is read directly here.
    painter.drawPixmap(rect(), isEnabled() ? picture_ : dimmed());
}

}  // namespace kestamo
