#pragma once
// A widget that shows one frame of a named frame strip and can run through
// the frames at the strip's frame time, wrapping after the last one.
#include <QPixmap>
#include <QString>
#include <QTimer>
#include <QVector>
#include <QWidget>
#include <memory>

namespace kestamo {

struct Animation {
    QString name;
    QVector<QPixmap> frames;
    int frameMs = 100;
};

// Loads a strip from the resources once; an unknown name gives no frames.
// The animation is shared and never changes, so a holder keeps it valid
// however many other strips are loaded later.
std::shared_ptr<const Animation> animationNamed(const QString& name);
// The size of one frame, read without decoding the strip; invalid when unknown.
QSize animationFrameSize(const QString& name);

class AnimatedPicture : public QWidget {
    Q_OBJECT
public:
    explicit AnimatedPicture(QWidget* parent = nullptr);

    // The animation value: reading it from one instance and writing it to
    // another makes the second show the same animation.
    QString animation() const { return name_; }
    void setAnimation(const QString& name);

    int frame() const { return frame_; }
    void setFrame(int n);
    int frameCount() const;

    bool running() const { return timer_.isActive(); }
    void setRunning(bool on);

signals:
    void pressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void advance();
    const Animation* loaded() const;

    QString name_;
    mutable std::shared_ptr<const Animation> anim_;
    int frame_ = 0;
    QTimer timer_;
};

}  // namespace kestamo
