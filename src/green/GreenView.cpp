// The green's controls: where each one stands and how it shows the match.
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "green/Colours.h"
#include "green/Green.h"
#include "green/GreenLayout.h"
#include "green/HeadView.h"
#include "platform/AnimatedPicture.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"

namespace kestamo {

namespace greenview {

// Each of the four twips values goes through px on its own; width and height are converted
// directly, not taken from converted corners.
QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

QLabel* pictureBox(QWidget* parent, const QString& name, const QRect& where)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setGeometry(where);
    label->setScaledContents(true);
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->hide();
    return label;
}

QColor sideColour(int code)
{
    // When green::bowlColour gives no entry for the code, white is used instead.
    const green::BowlColour* c = green::bowlColour(code);
    return c ? QColor::fromRgb(c->rgb) : QColor(Qt::white);
}

}  // namespace greenview

using namespace greenview;

namespace {

using green::lineNearX;

// Indexed by green::BowlBox: in buildControls the first kBowls names go to bowls and the rest to
// teamBowls, and each shot ring takes its bowl's name after "Ring_".
const char* const kBowlNames[green::kMaxBowls] = {
    "bowl1a", "bowl1b", "bowl1c", "bowl1d", "bowl2a", "bowl2b", "bowl2c", "bowl2d", "bowl1e",
    "bowl1f", "bowl1g", "bowl1h", "bowl1i", "bowl2e", "bowl2f", "bowl2g", "bowl2h", "bowl2i"};

// Drawn over the green; never takes a click and leaves what it frames visible.
class Overlay : public QWidget {
public:
    Overlay(QWidget* parent, const QString& name) : QWidget(parent)
    {
        setObjectName(name);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        hide();
    }
    void setColour(const QColor& c)
    {
        // Repaints only when the colour really changes, so syncComforts can set it on every sync
        // without causing extra paints.
        if (c != colour_) {
            colour_ = c;
            update();
        }
    }
    QColor colour() const { return colour_; }

protected:
    QColor colour_;
};

// Margin of the turn frame around its score box, in pixels.
constexpr int kTurnMargin = 4;

// A frame in the side's colour with a pale edge, so that dark colours read
// against the turf too.
class TurnFrame : public Overlay {
public:
    explicit TurnFrame(QWidget* parent) : Overlay(parent, QStringLiteral("TurnFrame")) {}

protected:
    // A 1-pixel pale outline is drawn on the widget's edge, and then a 3-pixel band in the side's
    // colour. The band is centred 2.5 pixels in, so it covers pixels 1 to 4 from each edge, just
    // inside the pale line.
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setPen(QPen(QColor(250, 248, 220), 1));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
        p.setPen(QPen(colour_, 3, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        p.drawRect(QRectF(rect()).adjusted(2.5, 2.5, -2.5, -2.5));
    }
};

// Side of the square holding a shot ring, in pixels.
constexpr int kRingBox = 15;

// A ring round a bowl that holds shot: bright yellow on a dark edge, wide
// enough that the 5 x 6 bowl shows whole inside it.
class ShotRing : public Overlay {
public:
    ShotRing(QWidget* parent, const QString& name) : Overlay(parent, name)
    {
        resize(kRingBox, kRingBox);
        colour_ = QColor(255, 232, 40);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // Inset 2 pixels in the 15-pixel box, the ellipse is 11 pixels across. The wide dark pen
        // goes first and the thinner yellow one over it, so a dark rim shows on both sides of the
        // yellow.
        const QRectF ring(2, 2, kRingBox - 4, kRingBox - 4);
        p.setPen(QPen(QColor(24, 24, 16, 210), 3.4));
        p.drawEllipse(ring);
        p.setPen(QPen(colour_, 1.8));
        p.drawEllipse(ring);
    }
};

}  // namespace

// Makes the controls that exist from the start: aim lines, animation templates, jacks, bowl
// labels, shot rings, the turn frame and the head view. Rink controls are left to makeRink. Among
// siblings, later-made widgets stack above earlier ones, so the order of creation here sets what
// lies over what.
void Green::buildControls()
{
    for (int k = 0; k < 4; ++k) {
        const int nearX = lineNearX(k + 1);
        // Each aim line starts vertical on its rink's near line, running from far Y to near Y, and
        // hidden; syncView afterwards changes only X1 and Visible.
        Line[k] = AimLine{nearX, green::kLineFarY, nearX, green::kLineNearY, false};
    }

    for (const char* name : kTemplateNames) {
        auto* t = new AnimatedPicture(this);
        t->setObjectName(QLatin1String(name));
        t->setAnimation(QLatin1String(name));
        t->hide();
        // Keyed by object name; dressFigure looks up an animation here by name.
        templates.insert(QLatin1String(name), t);
    }

    // Bowls and jacks last, so that they lie over the mats.
    for (int k = 0; k < 4; ++k) {
        Jack[k] = pictureBox(this, QStringLiteral("Jack%1").arg(k + 1),
                             twipsRect(green::jackHome(k + 1), 1320, green::kJackSize, green::kJackSize));
    }
    // Box numbers below kBowls fill bowls and the rest fill teamBowls.
    for (int b = 0; b < green::kMaxBowls; ++b) {
        QLabel* label = pictureBox(this, QLatin1String(kBowlNames[b]),
                                   twipsRect(0, 0, green::kBowlWidth, green::kBowlHeight));
        (b < green::kBowls ? bowls[b] : teamBowls[b - green::kBowls]) = label;
    }
    // The comforts lie over everything else.
    for (int b = 0; b < green::kMaxBowls; ++b)
        shotRings_[b] = new ShotRing(this, QStringLiteral("Ring_") + QLatin1String(kBowlNames[b]));
    // Being made after the rings, it would lie on top of them; the next line lowers it under the
    // first template, below the templates and everything made after them.
    turnFrame_ = new TurnFrame(this);
    // Its place is under the first badge, which comes with rink 1.
    turnFrame_->stackUnder(templates.value(QLatin1String(kTemplateNames[0])));
    // syncComforts calls headView_->sync(), so buildControls must run before any sync.
    headView_ = new HeadView(*this);
}

void Green::setShowWhoseTurn(bool on)
{
    // Each of these three switches stores its flag and at once resyncs the turn frame, shot rings,
    // straight hint and head view.
    showWhoseTurn_ = on;
    syncComforts();
}

void Green::setShowShotBowls(bool on)
{
    showShotBowls_ = on;
    syncComforts();
}

void Green::setTurnOfAnySide(bool on)
{
    // Chooses whether the turn frame follows green::sideDue or green::sideToBowl.
    turnOfAnySide_ = on;
    syncComforts();
}

// Recomputes the helpers drawn on the green from state_: the turn frame and shot rings here, and
// through the calls at the end, the straight hint and the head view. All of them stay hidden
// unless a rink from 1 to 4 is shown.
void Green::syncComforts()
{
    const green::MatchState& s = state_;
    const bool onShow = s.rinkShown && s.Rink >= 1 && s.Rink <= 4;

    // A running bowl sets Busy and clears the marks, so the rules hide both.
    const int side =
        showWhoseTurn_ && onShow ? (turnOfAnySide_ ? green::sideDue(s) : green::sideToBowl(s)) : 0;
    if (side != 0) {
        // The score box index is 2*(Rink-1)+side-1: rink 3, side 2 gives Text[5], and the frame
        // grows that box by kTurnMargin on every side.
        const QLineEdit* box = Text[2 * (s.Rink - 1) + side - 1];
        // turnFrame_ is made as a TurnFrame in buildControls, which this downcast relies on.
        auto* frame = static_cast<TurnFrame*>(turnFrame_);
        frame->setGeometry(box->geometry().adjusted(-kTurnMargin, -kTurnMargin, kTurnMargin, kTurnMargin));
        frame->setColour(sideColour(green::colourOf(s, side)));
        frame->show();
    } else {
        turnFrame_->hide();
    }

    for (int b = 0; b < green::kMaxBowls; ++b) {
        const auto box = static_cast<green::BowlBox>(b);
        const green::Piece& p = s.bowl(box);
        // A solo end has no sides to count for.
        const bool marked = showShotBowls_ && onShow && !s.soloEnd && s.holds(box) && p.visible;
        if (marked) {
            // Centred on the bowl: its top-left in twips plus half the bowl's size, turned into
            // pixels, less half of kRingBox (7.5), then rounded.
            const QPointF centre((p.left + green::kBowlWidth / 2.0) / kTwipsPerPixel,
                                 (p.top + green::kBowlHeight / 2.0) / kTwipsPerPixel);
            shotRings_[b]->move(qRound(centre.x() - kRingBox / 2.0), qRound(centre.y() - kRingBox / 2.0));
        }
        // A hidden ring keeps its last position; only its visibility changes.
        shotRings_[b]->setVisible(marked);
    }
    syncStraightHint();
    headView_->sync();
}

// Shows a hint while straightRefused_ is set, whose-turn display is on, a side is to bowl and the
// aim line still runs straight, with its far X equal to the rink's near-line X.
void Green::syncStraightHint()
{
    const green::MatchState& s = state_;
    const bool show = straightRefused_ && showWhoseTurn_ && green::sideToBowl(s) != 0 &&
                      s.lineFarX == lineNearX(s.Rink);
    if (!show) {
        if (straightHint_)
            straightHint_->hide();
        return;
    }
    // Made the first time it is needed and then kept; later calls only place it and show it.
    if (!straightHint_) {
        straightHint_ = new QLabel(QStringLiteral("Aim left or right first: a bowl can't be sent dead straight"), this);
        straightHint_->setObjectName(QStringLiteral("StraightHint"));
        straightHint_->setAttribute(Qt::WA_TransparentForMouseEvents);
        QFont f(QStringLiteral("DejaVu Sans"));
        f.setPixelSize(9);
        f.setBold(true);
        straightHint_->setFont(f);
        straightHint_->setStyleSheet(
            QStringLiteral("QLabel { color: black; background-color: rgb(255, 232, 40); padding: 1px 3px; }"));
        straightHint_->adjustSize();
    }
    // Level with the aim box, on whichever side the green has room for it.
    const QRect aim = Textabcd[s.Rink - 1]->geometry();
    const int gap = 4;
    QRect where(QPoint(aim.right() + 1 + gap, 0), straightHint_->size());
    // If placing it to the right of the aim box would reach the green's right edge, it moves to
    // the left of the box, with the same gap.
    if (where.right() >= width())
        where.moveRight(aim.left() - 1 - gap);
    where.moveTop(aim.center().y() - where.height() / 2);
    straightHint_->setGeometry(where);
    straightHint_->show();
    straightHint_->raise();
}

// shownSprite holds the last picture name set on this label, so Pictures::get and setPixmap run
// only when the sprite changes; the move and show happen on every call.
void Green::showPiece(QLabel* label, const green::Piece& piece, QString& shownSprite)
{
    if (!piece.visible) {
        label->hide();
        return;
    }
    const QString sprite = QString::fromStdString(piece.sprite);
    if (sprite != shownSprite) {
        label->setPixmap(Pictures::get(sprite));
        shownSprite = sprite;
    }
    label->move(px(piece.left), px(piece.top));
    label->show();
}

// Brings every control in line with state_. Only the shown rink's controls are visible, and that
// rink is made the first time it is shown. Then the bowls, position boxes and helpers follow, and
// the green repaints only when an aim line moved or was shown or hidden.
void Green::syncView()
{
    const green::MatchState& s = state_;
    const bool onShow = s.rinkShown && s.Rink >= 1 && s.Rink <= 4;
    bool linesChanged = false;

    for (int k = 0; k < 4; ++k) {
        const bool mine = onShow && k == s.Rink - 1;
        if (mine)
            makeRink(k + 1);
        // A rink that was never made has no controls to show or hide.
        if (rinkMade_[k]) {
            Mat[k]->setVisible(mine);
            Power[k]->setVisible(mine);
            Textabcd[k]->setVisible(mine);
        }
        if (mine) {
            const QString aim = QString::fromStdString(green::aimText(s.Ang4));
            if (Textabcd[k]->text() != aim)
                Textabcd[k]->setText(aim);
            // Each rink keeps its own jack sprite cache.
            showPiece(Jack[k], s.jack, jackSprites_[k]);
        } else {
            Jack[k]->hide();
        }

        AimLine& line = Line[k];
        const AimLine before = line;
        // A line not in play falls back to X1 equal to X2, vertical again as buildControls made
        // it.
        line.X1 = mine ? s.lineFarX : line.X2;
        line.Visible = mine && s.lineShown;
        // Aim lines are painted in paintEvent rather than being widgets, so a change to them needs
        // update() on the green.
        linesChanged |= before.X1 != line.X1 || before.Visible != line.Visible;

        for (int side = 0; side < 2 && rinkMade_[k]; ++side) {
            const int i = 2 * k + side;
            Text[i]->setVisible(mine);
            Who[i]->setVisible(mine);
            Char[i]->setVisible(mine);
            // Figures animate only while their rink is shown, and setRunning is called only when
            // that changes.
            if (Char[i]->running() != mine)
                Char[i]->setRunning(mine);
            if (mine) {
                // A solo end leaves both score boxes empty.
                const QString score = s.soloEnd ? QString() : QString::fromStdString(s.scoreTexts[side]);
                if (Text[i]->text() != score)
                    Text[i]->setText(score);
            }
        }
    }

    // Every bowl slot, solo and team, is passed through showPiece, which hides those whose piece
    // is not visible.
    for (int b = 0; b < green::kMaxBowls; ++b)
        showPiece(bowlLabel(static_cast<green::BowlBox>(b)), s.bowl(static_cast<green::BowlBox>(b)), bowlSprites_[b]);
    syncPositions();
    syncComforts();

    if (linesChanged)
        update();
}

void Green::syncPositions()
{
    // In team play, shows one box per side naming the position due next, with the side due now in
    // yellow. The boxes are made the first time they are needed and then kept.
    const green::MatchState& s = state_;
    const bool team = s.format != green::Format::singles && !s.soloEnd && s.rinkShown && s.Rink >= 1 &&
                      s.Rink <= 4;
    if (!team) {
        for (QLabel* box : positionBoxes_)
            if (box)
                box->hide();
        return;
    }
    // Nobody is due once a side has the shots to win.
    const int due = green::gameOn(s) ? green::ownerOfSlot(s.Bowl, s.First) : 0;
    for (int side = 1; side <= 2; ++side) {
        QLabel*& box = positionBoxes_[static_cast<std::size_t>(side - 1)];
        if (!box) {
            box = new QLabel(this);
            box->setObjectName(QStringLiteral("Position%1").arg(side));
            box->setAttribute(Qt::WA_TransparentForMouseEvents);
            box->setAlignment(Qt::AlignCenter);
            QFont f(QStringLiteral("DejaVu Sans"));
            f.setPixelSize(9);
            f.setBold(true);
            box->setFont(f);
            // Over the badges and figures it sits beside.
            box->raise();
        }
        // Between the badge and the meter, on the score box's inner side.
        const int i = 2 * (s.Rink - 1) + side - 1;
        // Side 1's box starts 360 twips right of its badge; side 2's starts at its score box's
        // left edge. Both are 450 by 165 twips and sit 15 twips above the badge row.
        const int left = side == 1 ? kWhoLeft[i] + 360 : kScoreLeft[i];
        box->setGeometry(twipsRect(left, kWhoTop - 15, 450, 165));
        const bool now = side == due;
        const QString text = QString::fromStdString(green::positionDue(s, side));
        // Text and style are set only when they differ, so an unchanged box is left alone on each
        // sync.
        if (box->text() != text)
            box->setText(text);
        const QString style = now ? QStringLiteral("QLabel { color: black; background-color: rgb(255, 232, 40); }")
                                  : QStringLiteral("QLabel { color: rgb(250, 248, 220); background-color: rgba(24, 24, 16, 150); }");
        if (box->styleSheet() != style)
            box->setStyleSheet(style);
        box->show();
    }
}

void Green::dressFigure(int side, const QString& animationName, const QString& badge)
{
    // Sets the animation and badge for one side of the current rink, places the figure, then
    // resyncs. It does nothing for a rink outside 1 to 4 or a side other than 1 or 2. A template
    // matching animationName lends its animation; if there is none, the name itself is used.
    const int rink = state_.Rink;
    if (rink < 1 || rink > 4 || (side != 1 && side != 2))
        return;
    const int i = 2 * (rink - 1) + side - 1;
    const AnimatedPicture* source = templates.value(animationName);
    Char[i]->setAnimation(source ? source->animation() : animationName);
    // With no frames, the figure takes the standard figure size, so the placement below still has
    // a height.
    if (Char[i]->frameCount() == 0)
        Char[i]->resize(px(kCharWidth), px(kCharHeight));
    // No badge is no picture at all, not one asked for by an empty name.
    Who[i]->setPixmap(badge.isEmpty() ? QPixmap() : Pictures::get(badge));

    // Centred in its score box, a little high, near the box's left edge.
    const int figureHeight = Char[i]->height() * kTwipsPerPixel;
    // The height is turned back into twips. A figure 240 twips high gives 6200 + (330 - 240) / 2 -
    // 10 = 6235, the same top that makeRink gives it.
    const int top = kScoreTop + (kScoreHeight - figureHeight) / 2 - 10;
    // Left edge 60 twips in from the score box.
    Char[i]->move(px(kScoreLeft[i] + 60), px(top));
    // Resyncing makes the figure's visibility and running state match the shown rink.
    syncView();
}

void Green::paintEvent(QPaintEvent*)
{
    // Paints the green picture, or a plain turf colour if it is missing, then the visible aim
    // lines, then the paths when shown, then any overlay; child widgets are drawn over all of it.
    QPainter p(this);
    const QPixmap green = Pictures::get(QStringLiteral("GREEN"));
    if (green.isNull())
        p.fillRect(rect(), QColor(96, 112, 48));
    else
        p.drawPixmap(0, 0, green);

    p.setPen(QPen(QColor(240, 240, 232), 1));
    for (const AimLine& line : Line) {
        if (line.Visible)
            p.drawLine(px(line.X1), px(line.Y1), px(line.X2), px(line.Y2));
    }
    if (showPaths_)
        paintPaths(p);
    if (overlay_)
        overlay_->paint(p, *this);
}

bool Green::event(QEvent* event)
{
    // The main window passes its activation on to its children.
    if (event->type() == QEvent::WindowActivate)
        activateMatch();
    // After activateMatch, the event still goes to QWidget::event so that its usual handling goes
    // on.
    return QWidget::event(event);
}

}  // namespace kestamo
