#pragma once
// A borderless button that is only its picture: colour swatches and the
// picture buttons of Game Setup, the tournament window and the screens.
// Disabled, it is drawn dimmed, so that it never looks clickable.
#include <QAbstractButton>
#include <QPixmap>

namespace kestamo {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    // The picture of that name (Pictures), read when first drawn or asked for.
    void setPicture(const QString& name);
    const QPixmap& picture() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    const QPixmap& dimmed() const;

    mutable QPixmap picture_;
    mutable QString pictureName_;  // still to be read into picture_
    mutable QPixmap dimmed_;  // made at the first disabled paint
};

}  // namespace kestamo
