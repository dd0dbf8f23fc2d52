#pragma once
// A borderless button that is only its picture: colour swatches and the
// picture buttons of Game Setup, the tournament window and the screens.
#include <QAbstractButton>
#include <QPixmap>

namespace kestamo {

class PictureButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit PictureButton(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    const QPixmap& picture() const { return picture_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap picture_;
};

}  // namespace kestamo
