/*
 * Loads named frame strips from the resources and shows them in a widget. An index file gives each
 * strip's frame count and frame time. The strip's PNG holds the frames side by side, each as wide
 * as the strip's width divided by the frame count. Decoded animations are cached by name and
 * shared. A widget takes its size from the PNG header at once, but decodes its frames only when
 * they are first drawn, counted or run. Its timer steps through the frames and wraps.
 */
#include "platform/AnimatedPicture.h"

#include "platform/Timings.h"

#include <QFile>
#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>
#include <QtDebug>

#include "platform/Pictures.h"
#include "platform/Resources.h"

namespace kestamo {

namespace {

struct IndexEntry {
    int frames = 1;
    int ms = 100;
};

const QHash<QString, IndexEntry>& stripIndex()
{
    // The index is read once, on first use; if the file cannot be opened the index is empty and
    // every name is unknown.
    static const QHash<QString, IndexEntry> index = [] {
        initResources();
        QHash<QString, IndexEntry> idx;
        QFile f(QStringLiteral(":/animations/index.txt"));
        if (f.open(QIODevice::ReadOnly | QIODevice::Text)) {
            QTextStream in(&f);
            while (!in.atEnd()) {
                // A line reads name, frame count and milliseconds. A line with fewer than three
                // words, a value that is not a number, or a value of zero or less is skipped. When
                // a name repeats, the later line replaces the earlier.
                const QStringList parts = in.readLine().simplified().split(' ');
                if (parts.size() >= 3) {
                    bool okFrames = false, okMs = false;
                    IndexEntry e{parts[1].toInt(&okFrames), parts[2].toInt(&okMs)};
                    if (okFrames && okMs && e.frames > 0 && e.ms > 0)
                        idx.insert(parts[0], e);
                }
            }
        }
        return idx;
    }();
    return index;
}

QString stripPath(const QString& name)
{
    return QStringLiteral(":/animations/%1.png").arg(name);
}

}  // namespace

QSize animationFrameSize(const QString& name)
{
    const auto& index = stripIndex();
    const auto entry = index.constFind(name);
    if (entry == index.constEnd())
        return {};
    const QSize strip = Pictures::pngSize(stripPath(name));
    if (!strip.isValid() || strip.width() < entry->frames)
        return {};
    // For example, a 400-pixel strip of 8 frames gives frames 50 wide. Any remainder is dropped,
    // and a strip narrower than its frame count gives an invalid size.
    return {strip.width() / entry->frames, strip.height()};
}

std::shared_ptr<const Animation> animationNamed(const QString& name)
{
    // The hash moves its values when it grows, so it holds pointers only.
    static QHash<QString, std::shared_ptr<const Animation>> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;

    Animation anim;
    anim.name = name;
    const auto& index = stripIndex();
    const auto entry = index.constFind(name);
    const QPixmap strip = Pictures::forScreen(Pictures::readPng(stripPath(name)));
    // An unknown name or unreadable PNG is still cached, as an empty animation, so it is not read
    // again and is reported only once.
    if (entry == index.constEnd() || strip.isNull()) {
#ifndef NDEBUG
        qCritical("AnimatedPicture: no animation named \"%s\" among the resources", qPrintable(name));
#endif
    } else {
        anim.frameMs = entry->ms;
        // Pixels beyond frames times w at the right edge are left unused.
        const int w = strip.width() / entry->frames;
        for (int i = 0; i < entry->frames; ++i) {
            QPixmap frame = strip.copy(i * w, 0, w, strip.height());
            // Each frame keeps the strip's device pixel ratio so it has the same logical size as
            // the strip.
            frame.setDevicePixelRatio(strip.devicePixelRatio());
            anim.frames.append(frame);
        }
    }
    auto shared = std::make_shared<const Animation>(std::move(anim));
    cache.insert(name, shared);
    return shared;
}

AnimatedPicture::AnimatedPicture(QWidget* parent) : QWidget(parent)
{
    connect(&timer_, &QTimer::timeout, this, &AnimatedPicture::advance);
}

void AnimatedPicture::setAnimation(const QString& name)
{
    // A running widget is restarted after the change, with the new strip's frame time; that
    // restart decodes the new frames at once.
    const bool wasRunning = running();
    timer_.stop();
    name_ = name;
    anim_ = nullptr;
    frame_ = 0;
    // The frames are decoded when first needed: most figures of the green
    // wait hidden, many never shown in a run. The header gives the size.
    const QSize size = name.isEmpty() ? QSize() : animationFrameSize(name);
    if (size.isValid())
        resize(size);
    if (wasRunning)
        setRunning(true);
    update();
}

const Animation* AnimatedPicture::loaded() const
{
    if (!anim_ && !name_.isEmpty())
        anim_ = animationNamed(name_);
    return anim_.get();
}

int AnimatedPicture::frameCount() const
{
    const Animation* anim = loaded();
    return anim ? static_cast<int>(anim->frames.size()) : 0;
}

void AnimatedPicture::setFrame(int n)
{
    const int count = frameCount();
    // For example, with 10 frames setFrame(12) shows frame 9 and setFrame(-3) shows frame 0; with
    // no frames it stays at 0.
    frame_ = count == 0 ? 0 : qBound(0, n, count - 1);
    update();
}

void AnimatedPicture::setRunning(bool on)
{
    if (on && frameCount() > 0)
        timer_.start(timings::paced(loaded()->frameMs));
    else
        timer_.stop();
}

void AnimatedPicture::advance()
{
    const int count = frameCount();
    if (count == 0)
        return;
    // With 10 frames, frame 9 wraps to 0.
    frame_ = (frame_ + 1) % count;
    update();
}

void AnimatedPicture::paintEvent(QPaintEvent*)
{
    if (frameCount() == 0)
        return;
    QPainter p(this);
    // frame_ is within range here because setFrame clamps it, advance wraps it and setAnimation
    // resets it to 0.
    const QPixmap& pix = loaded()->frames.at(frame_);
    // Figures are stretched into their box; the meter is drawn at its own size.
    p.drawPixmap(rect(), pix);
}

void AnimatedPicture::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        emit pressed();
    QWidget::mousePressEvent(event);
}

}  // namespace kestamo
