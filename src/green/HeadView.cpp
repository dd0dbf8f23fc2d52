#include "green/HeadView.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "green/Green.h"
#include "green/GreenLayout.h"
#include "green/Match.h"
#include "green/Metres.h"
#include "platform/Pictures.h"
#include "platform/Timings.h"
#include "platform/Twips.h"

namespace kestamo {

using namespace green;

namespace {

constexpr double kScale = double(head::kMagnification) / kTwipsPerPixel;
const QColor kChalk(250, 248, 220);
const QColor kEdge(16, 16, 12);
const QColor kRingYellow(255, 232, 40);

// A side is told by its mark as well as its colour: a dot for side 1, a
// ring for side 2 (practice has one person, and one mark). Chalk edged in
// black, so that one of the two shows on every colour of bowl.
void paintMark(QPainter& p, QPointF centre, double bowlWidth, int mark)
{
    const double r = std::max(bowlWidth * 0.2, 2.6);
    if (mark == 1) {
        p.setBrush(kChalk);
        p.setPen(QPen(kEdge, std::max(bowlWidth * 0.05, 0.8)));
        p.drawEllipse(centre, r, r);
    } else {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kEdge, std::max(bowlWidth * 0.11, 1.5)));
        p.drawEllipse(centre, r, r);
        p.setPen(QPen(kChalk, std::max(bowlWidth * 0.055, 1.0)));
        p.drawEllipse(centre, r, r);
    }
}

// Made once: a font looked up again for every picture costs more than the text.
const QFont& textFont(int pixels)
{
    static const auto make = [](int size) {
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(size);
        f.setBold(true);
        return f;
    };
    static const QFont small = make(8);
    static const QFont large = make(10);
    return pixels <= 8 ? small : large;
}

}  // namespace

HeadView::HeadView(Green& green) : QWidget(&green), green_(green)
{
    setObjectName(QStringLiteral("HeadView"));
    // A picture only: keys and clicks stay with the green.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    resize(kPictureWidth + 2 * kFrame, kPictureHeight + kLinesHeight + 3 * kFrame);
    hide();
    frameDue_.setSingleShot(true);
    connect(&frameDue_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
    sincePaint_.start();
}

preferences::PlayKind HeadView::playOf(const MatchState& s)
{
    if (s.soloEnd)
        return preferences::PlayKind::practice;
    return s.format == Format::singles ? preferences::PlayKind::singles : preferences::PlayKind::teams;
}

void HeadView::setOn(bool on)
{
    on_ = on;
    drawn_.clear();
    stale_ = true;
    sync();
}

QRectF HeadView::spotOf(int left, int top, int width, int height) const
{
    return QRectF(kFrame + (left - view_.left) * kScale, kFrame + (top - view_.top) * kScale, width * kScale,
                  height * kScale);
}

void HeadView::sync()
{
    const MatchState& s = green_.state();
    if (!on_ || !s.rinkShown || s.Rink < 1 || s.Rink > 4) {
        if (!isHidden())
            hide();
        drawn_.clear();
        return;
    }

    view_ = head::viewAround(s.Rink, s.jack);
    // Measured at rest: while a bowl runs no distance is shown, rather than
    // the last one as if it still held.
    const bool running = green_.running();
    QStringList lines;
    QStringList names;
    const auto text = [&](int side) {
        const auto box = nearestBowl(s, side);
        const auto metres = box ? metresFromJack(s, *box) : std::nullopt;
        return running ? QString() : metres ? QString::fromStdString(metresText(*metres)) : QStringLiteral("\u2013");
    };
    for (const int side : s.soloEnd ? std::vector<int>{0} : std::vector<int>{1, 2}) {
        lines << text(side);
        names << green_.sideName(std::max(side, 1));
    }

    std::vector<int> now{view_.left, view_.top, s.jack.left, s.jack.top, s.jack.visible, s.Lab1, s.Lab2,
                         s.soloEnd, green_.showShotBowls()};
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        const Piece& p = s.bowl(box);
        if (!boxInPlay(s.format, box))
            continue;
        const head::Shown shown = head::showBowl(view_, p, kBowlWidth, kBowlHeight);
        if (shown.whole)
            now.insert(now.end(), {b, p.left, p.top, s.toucher(box), s.holds(box)});
        else if (shown.arrow)
            now.insert(now.end(), {-1 - b, int(shown.edge), shown.x, shown.y});
    }
    if (now != drawn_ || lines != lines_ || names != names_) {
        drawn_ = std::move(now);
        lines_ = std::move(lines);
        names_ = std::move(names);
        stale_ = true;
        if (!frameDue_.isActive())
            frameDue_.start(std::max<qint64>(0, timings::kHeadFrameMs - sincePaint_.elapsed()));
    }

    // Stands still in the middle of its rink's turf, whatever runs.
    const head::Area strip = head::rinkStrip(head::panelRink(s.Rink));
    const QPoint at(px(strip.left + strip.width / 2) - width() / 2, kTop);
    if (pos() != at)
        move(at);
    if (isHidden()) {
        show();
        raise();
    }
}

QPixmap HeadView::sprite(const QString& key, QSizeF size, const std::function<void(QPainter&)>& draw, bool opaque)
{
    const qreal dpr = devicePixelRatioF();
    if (dpr != spriteScale_) {
        sprites_.clear();
        spriteScale_ = dpr;
    }
    auto found = sprites_.find(key);
    if (found != sprites_.end())
        return *found;
    QPixmap out((size * dpr).toSize());
    out.setDevicePixelRatio(dpr);
    // An opaque one is copied without blending.
    out.fill(opaque ? kEdge : Qt::transparent);
    QPainter p(&out);
    p.setRenderHint(QPainter::Antialiasing);
    draw(p);
    p.end();
    return *sprites_.insert(key, out);
}

void HeadView::paintBowl(QPainter& p, const QRectF& at, const QColor& body, int mark)
{
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(body);
    p.drawEllipse(at.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kChalk, 1.4));
    p.drawEllipse(at.adjusted(2, 2, -2, -2));
    paintMark(p, at.center(), at.width(), mark);
}

void HeadView::paintArrow(QPainter& p, QPointF tip, head::Edge edge, const QColor& body)
{
    // Pointing out of the view, its tip on the edge.
    const double length = 10;
    const double half = 6;
    QPointF back;
    QPointF across;
    switch (edge) {
    case head::Edge::left: back = {length, 0}; across = {0, half}; break;
    case head::Edge::right: back = {-length, 0}; across = {0, half}; break;
    case head::Edge::top: back = {0, length}; across = {half, 0}; break;
    case head::Edge::bottom: back = {0, -length}; across = {half, 0}; break;
    }
    const QPointF corners[3] = {tip, tip + back + across, tip + back - across};
    p.setPen(QPen(kEdge, 3.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(body);
    p.drawPolygon(corners, 3);
    p.setPen(QPen(kChalk, 1.2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolygon(corners, 3);
}

void HeadView::paintEvent(QPaintEvent*)
{
    // The green is drawn again many times a second in a watched match, and
    // the panel with it: it copies the picture it made when what it shows
    // last changed.
    // A change waits for the panel's next frame even when the green is drawn
    // again before it.
    const qreal dpr = devicePixelRatioF();
    const bool due = stale_ && !frameDue_.isActive();
    if (due || frame_.devicePixelRatio() != dpr || frame_.size() != size() * dpr) {
        frame_ = QPixmap(size() * dpr);
        frame_.setDevicePixelRatio(dpr);
        frame_.fill(kEdge);
        QPainter p(&frame_);
        compose(p);
        ++pictures_;
        stale_ = false;
        sincePaint_.restart();
    }
    QPainter(this).drawPixmap(0, 0, frame_);
}

void HeadView::compose(QPainter& p)
{
    // Every part is drawn once into a picture of its own and then only copied.
    const MatchState& s = green_.state();
    const qreal dpr = devicePixelRatioF();
    const QRect picture(kFrame, kFrame, kPictureWidth, kPictureHeight);
    // On whole device pixels, where a picture is copied as it is.
    const auto snapped = [dpr](QPointF at) {
        return QPointF(std::round(at.x() * dpr) / dpr, std::round(at.y() * dpr) / dpr);
    };

    // The frame and the turf: the green's own picture, every pixel a square.
    const QString turfKey = QStringLiteral("turf %1 %2").arg(view_.left).arg(view_.top);
    if (turfKey != turfKey_)
        sprites_.remove(turfKey_);
    turfKey_ = turfKey;
    p.drawPixmap(picture.topLeft(), sprite(turfKey, picture.size(), [&](QPainter& q) {
        q.setRenderHint(QPainter::Antialiasing, false);
        q.translate(-picture.topLeft());
        const QPixmap turf = Pictures::get(QStringLiteral("GREEN"));
        // In the picture's own pixels, which Large Window doubles.
        const double n = turf.devicePixelRatio() / kTwipsPerPixel;
        const QRectF source(view_.left * n, view_.top * n, view_.width * n, view_.height * n);
        if (turf.isNull())
            q.fillRect(picture, QColor(96, 112, 48));
        else
            q.drawPixmap(QRectF(picture), turf, source);
        if (head::showsDitch(view_)) {
            q.setFont(textFont(8));
            q.setPen(QColor(70, 60, 40));
            const QRectF ditch = spotOf(view_.left, view_.top, view_.width, kDitchTop - view_.top);
            q.drawText(ditch.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ditch"));
        }
    }, true));

    p.setClipRect(picture);
    if (head::inView(view_, s.jack, kJackSize, kJackSize)) {
        const QRectF at = spotOf(s.jack.left, s.jack.top, kJackSize, kJackSize);
        p.drawPixmap(snapped(at.topLeft()), sprite(QStringLiteral("jack"), at.size(), [&](QPainter& q) {
            q.setPen(QPen(QColor(90, 90, 84), 1.0));
            q.setBrush(QColor(246, 246, 238));
            q.drawEllipse(QRectF(QPointF(), at.size()).adjusted(0.5, 0.5, -0.5, -0.5));
        }));
    }
    const QSizeF bowlSize(kBowlWidth * kScale, kBowlHeight * kScale);
    const auto bowlSprite = [&](int side, QSizeF size) {
        const int code = colourOf(s, side);
        const int mark = s.soloEnd ? 1 : side;
        const QString key = QStringLiteral("bowl %1 %2 %3").arg(code).arg(mark).arg(size.width());
        return sprite(key, size, [&](QPainter& q) {
            paintBowl(q, QRectF(QPointF(), size), greenview::sideColour(code), mark);
        });
    };
    const bool rings = green_.showShotBowls() && !s.soloEnd;
    for (int pass = 0; pass < 2; ++pass) {
        for (int b = 0; b < kMaxBowls; ++b) {
            const auto box = static_cast<BowlBox>(b);
            const Piece& piece = s.bowl(box);
            if (!boxInPlay(s.format, box))
                continue;
            const head::Shown shown = head::showBowl(view_, piece, kBowlWidth, kBowlHeight);
            if (shown.arrow && pass == 1) {
                // Inside the frame, so the arrow is seen whole too.
                QPointF tip = spotOf(shown.x, shown.y, 0, 0).topLeft();
                tip.setX(std::clamp<qreal>(tip.x(), picture.left() + 1, picture.right()));
                tip.setY(std::clamp<qreal>(tip.y(), picture.top() + 1, picture.bottom()));
                paintArrow(p, tip, shown.edge, greenview::sideColour(colourOf(s, playerOfBox(box))));
            }
            if (!shown.whole)
                continue;
            const QPointF at = snapped(spotOf(piece.left, piece.top, kBowlWidth, kBowlHeight).topLeft());
            if (pass == 0) {
                p.drawPixmap(at, bowlSprite(playerOfBox(box), bowlSize));
                if (s.toucher(box) == 1) {
                    // The chalk spot of a toucher, on the bowl's shoulder.
                    p.drawPixmap(at + QPointF(bowlSize.width() - 7, -1),
                                 sprite(QStringLiteral("chalk"), QSizeF(8, 8), [](QPainter& q) {
                                     q.setPen(QPen(kEdge, 0.8));
                                     q.setBrush(Qt::white);
                                     q.drawEllipse(QPointF(4, 4), 3.2, 3.2);
                                 }));
                }
            } else if (rings && s.holds(box)) {
                // The rings lie over every bowl, as on the green.
                const QPixmap ring = sprite(QStringLiteral("ring"), bowlSize + QSizeF(10, 10), [&](QPainter& q) {
                    const QRectF round = QRectF(QPointF(5, 5), bowlSize).adjusted(-3, -3, 3, 3);
                    q.setPen(QPen(QColor(24, 24, 16, 210), 3.4));
                    q.drawEllipse(round);
                    q.setPen(QPen(kRingYellow, 1.8));
                    q.drawEllipse(round);
                });
                p.drawPixmap(at - QPointF(5, 5), ring);
            }
        }
    }
    p.setClipping(false);

    // Under the picture, each side's nearest bowl: its mark, its name, then how far.
    const int lineHeight = kLinesHeight / 2;
    const QSizeF markSize(12, 14);
    for (int i = 0; i < lines_.size(); ++i) {
        const int side = s.soloEnd ? 1 : i + 1;
        const QPointF row(kFrame + 3, picture.bottom() + 1 + kFrame + i * lineHeight);
        p.drawPixmap(row + QPointF(0, 1), bowlSprite(side, markSize));
        const QRectF box(0, 0, kPictureWidth - 20, lineHeight);
        const QString key = QStringLiteral("text %1|%2").arg(names_.value(i), lines_[i]);
        p.drawPixmap(row + QPointF(16, 0), sprite(key, box.size(), [&](QPainter& q) {
            q.setFont(textFont(10));
            q.setPen(kChalk);
            const QFontMetricsF metrics(textFont(10));
            const double room = box.width() - metrics.horizontalAdvance(lines_[i]) - 6;
            q.drawText(box, Qt::AlignRight | Qt::AlignVCenter, lines_[i]);
            q.drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                       metrics.elidedText(names_.value(i), Qt::ElideRight, std::max(room, 0.0)));
        }));
    }
    // Texts go with the distances they showed; the rest are few.
    if (sprites_.size() > 64)
        sprites_.clear();
}

}  // namespace kestamo
