#include "green/HeadView.h"

#include <QPainter>

#include "green/Green.h"
#include "green/GreenLayout.h"
#include "green/Match.h"
#include "green/Metres.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"

namespace kestamo {

using namespace green;

namespace {

constexpr double kScale = double(head::kMagnification) / kTwipsPerPixel;
const QColor kChalk(250, 248, 220);
const QColor kEdge(16, 16, 12);
const QColor kRingYellow(255, 232, 40);

// A side is told by its mark as well as its colour: a dot for side 1, a
// ring for side 2 (practice has one person, and one mark).
void paintMark(QPainter& p, QPointF centre, double size, int mark)
{
    p.setBrush(mark == 1 ? QBrush(kChalk) : Qt::NoBrush);
    if (mark == 1) {
        p.setPen(QPen(kEdge, 0.8));
        p.drawEllipse(centre, size * 0.65, size * 0.65);
    } else {
        p.setPen(QPen(kEdge, size * 0.75));
        p.drawEllipse(centre, size, size);
        p.setPen(QPen(kChalk, size * 0.4));
        p.drawEllipse(centre, size, size);
    }
}

}  // namespace

HeadView::HeadView(Green& green) : QWidget(&green), green_(green)
{
    setObjectName(QStringLiteral("HeadView"));
    // A picture only: keys and clicks stay with the green.
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_OpaquePaintEvent);
    resize(kPictureWidth + 2 * kFrame, kPictureHeight + kLinesHeight + 3 * kFrame);
    hide();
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
    // Measured at rest: while a bowl runs the lines stay as they were.
    QStringList lines = lines_;
    if (!green_.running()) {
        lines.clear();
        const auto text = [&](int side) {
            const auto box = nearestBowl(s, side);
            const auto metres = box ? metresFromJack(s, *box) : std::nullopt;
            return metres ? QString::fromStdString(metresText(*metres)) : QStringLiteral("\u2013");
        };
        if (s.soloEnd)
            lines << text(0);
        else
            lines << text(1) << text(2);
    }

    std::vector<int> now{view_.left, view_.top, s.jack.left, s.jack.top, s.jack.visible, s.Lab1, s.Lab2,
                         s.soloEnd, green_.showShotBowls()};
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        const Piece& p = s.bowl(box);
        if (!boxInPlay(s.format, box) || !head::inView(view_, p, kBowlWidth, kBowlHeight))
            continue;
        now.insert(now.end(), {b, p.left, p.top, s.toucher(box), s.holds(box)});
    }
    if (now != drawn_ || lines != lines_) {
        drawn_ = std::move(now);
        lines_ = std::move(lines);
        update();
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

void HeadView::paintBowl(QPainter& p, const QRectF& at, const QColor& body, int mark) const
{
    p.setPen(QPen(kEdge, 1.0));
    p.setBrush(body);
    p.drawEllipse(at.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kChalk, 1.4));
    p.drawEllipse(at.adjusted(2, 2, -2, -2));
    paintMark(p, at.center(), at.width() * 0.16, mark);
}

void HeadView::paintEvent(QPaintEvent*)
{
    const MatchState& s = green_.state();
    QPainter p(this);
    p.fillRect(rect(), kEdge);
    const QRect picture(kFrame, kFrame, kPictureWidth, kPictureHeight);

    // The turf is the green's own picture, every pixel a square.
    const QPixmap turf = Pictures::get(QStringLiteral("GREEN"));
    // In the picture's own pixels, which Large Window doubles.
    const double n = turf.devicePixelRatio() / kTwipsPerPixel;
    const QRectF source(view_.left * n, view_.top * n, view_.width * n, view_.height * n);
    if (turf.isNull())
        p.fillRect(picture, QColor(96, 112, 48));
    else
        p.drawPixmap(QRectF(picture), turf, source);

    p.save();
    p.setClipRect(picture);
    QFont small(QStringLiteral("DejaVu Sans"));
    small.setPixelSize(8);
    small.setBold(true);
    if (head::showsDitch(view_)) {
        p.setFont(small);
        p.setPen(QColor(70, 60, 40));
        const QRectF ditch = spotOf(view_.left, view_.top, view_.width, kDitchTop - view_.top);
        p.drawText(ditch.adjusted(4, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("ditch"));
    }
    p.setRenderHint(QPainter::Antialiasing);

    if (head::inView(view_, s.jack, kJackSize, kJackSize)) {
        p.setPen(QPen(QColor(90, 90, 84), 1.0));
        p.setBrush(QColor(246, 246, 238));
        p.drawEllipse(spotOf(s.jack.left, s.jack.top, kJackSize, kJackSize).adjusted(0.5, 0.5, -0.5, -0.5));
    }
    const bool rings = green_.showShotBowls() && !s.soloEnd;
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        const Piece& piece = s.bowl(box);
        if (!boxInPlay(s.format, box) || !head::inView(view_, piece, kBowlWidth, kBowlHeight))
            continue;
        const int side = playerOfBox(box);
        const QRectF at = spotOf(piece.left, piece.top, kBowlWidth, kBowlHeight);
        paintBowl(p, at, greenview::sideColour(colourOf(s, side)), s.soloEnd ? 1 : side);
        if (s.toucher(box) == 1) {
            // The chalk spot of a toucher, on the bowl's shoulder.
            p.setPen(QPen(kEdge, 0.8));
            p.setBrush(Qt::white);
            p.drawEllipse(QPointF(at.right() - 3, at.top() + 3), 3.2, 3.2);
        }
    }
    if (rings) {
        for (int b = 0; b < kMaxBowls; ++b) {
            const auto box = static_cast<BowlBox>(b);
            const Piece& piece = s.bowl(box);
            if (!s.holds(box) || !boxInPlay(s.format, box) || !head::inView(view_, piece, kBowlWidth, kBowlHeight))
                continue;
            const QRectF ring = spotOf(piece.left, piece.top, kBowlWidth, kBowlHeight).adjusted(-3, -3, 3, 3);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(QColor(24, 24, 16, 210), 3.4));
            p.drawEllipse(ring);
            p.setPen(QPen(kRingYellow, 1.8));
            p.drawEllipse(ring);
        }
    }
    p.restore();

    // Under the picture, each side's nearest bowl: its mark, then how far.
    p.setRenderHint(QPainter::Antialiasing);
    QFont text(QStringLiteral("DejaVu Sans"));
    text.setPixelSize(10);
    text.setBold(true);
    p.setFont(text);
    const int lineHeight = kLinesHeight / 2;
    for (int i = 0; i < lines_.size(); ++i) {
        const int side = s.soloEnd ? 1 : i + 1;
        const QRectF row(kFrame + 3, picture.bottom() + 1 + kFrame + i * lineHeight, kPictureWidth - 6, lineHeight);
        paintBowl(p, QRectF(row.left(), row.top() + 1, 11, 13), greenview::sideColour(colourOf(s, side)),
                  s.soloEnd ? 1 : side);
        p.setPen(kChalk);
        p.drawText(row.adjusted(16, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("nearest  ") + lines_[i]);
    }
}

}  // namespace kestamo
