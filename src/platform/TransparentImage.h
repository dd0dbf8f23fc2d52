#pragma once
#include <QPixmap>
#include <QWidget>

namespace kestamo {

// Draws a picture over its parent with pure white see-through.
class TransparentImage : public QWidget {
    Q_OBJECT
public:
    explicit TransparentImage(QWidget* parent = nullptr);

    void setPicture(const QPixmap& picture);
    void clearPicture();
    const QPixmap& picture() const { return pix_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap pix_;
};

// The picture with every pure white pixel made transparent.
QPixmap whiteSeeThrough(const QPixmap& picture);

}  // namespace kestamo
