// The green's controls: where each one stands and how it shows the match.
#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

#include "green/Colours.h"
#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/Pictures.h"
#include "platform/Twips.h"

namespace kestamo {

namespace {

using green::lineNearX;

// Score boxes (Text1..Text8) and badges (Who1..Who8), in the order of their numbers.
constexpr int kScoreLeft[8] = {130, 1590, 2450, 3900, 4760, 6210, 7070, 8520};
constexpr int kScoreTop = 6200;
constexpr int kScoreWidth = 810;
constexpr int kScoreHeight = 330;
constexpr int kCharLeft[8] = {190, 1650, 2500, 3960, 4810, 6270, 7120, 8580};
constexpr int kCharWidth = 225;
constexpr int kCharHeight = 240;
constexpr int kWhoLeft[8] = {130, 2050, 2450, 4360, 4760, 6680, 7070, 8980};
constexpr int kWhoTop = 6040;

const char* const kTemplateNames[] = {
    "AniGIF1",   "AniGIF2",   "AniGIF3",   "AniGIF4",   "AniGIF5",   "AniGIF6",
    "AniGIF7",   "AniGIF8",   "AniGIF9",   "AniGIF10",  "AniGIF11",  "AniGIF12",
    "AniGIF13",  "AniGIF14",  "AniGIF98",  "AniGIFMe",  "AniGIFv",   "AniGIFAus",
    "AniGIFChn", "AniGIFEng", "AniGIFIre", "AniGIFJpn", "AniGIFScd", "AniGIFUsa",
    "AniGIFWls"};

const char* const kBowlNames[green::kMaxBowls] = {
    "bowl1a", "bowl1b", "bowl1c", "bowl1d", "bowl2a", "bowl2b", "bowl2c", "bowl2d", "bowl1e",
    "bowl1f", "bowl1g", "bowl1h", "bowl1i", "bowl2e", "bowl2f", "bowl2g", "bowl2h", "bowl2i"};

QRect twipsRect(int left, int top, int width, int height)
{
    return QRect(px(left), px(top), px(width), px(height));
}

// A locked text box: shows its text, never takes the keyboard.
QLineEdit* lockedBox(QWidget* parent, const QString& name, const QRect& where, const QColor& back,
                     const QFont& font, Qt::Alignment align, const QString& text)
{
    auto* box = new QLineEdit(text, parent);
    box->setObjectName(name);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setContextMenuPolicy(Qt::NoContextMenu);
    box->setAttribute(Qt::WA_TransparentForMouseEvents);
    box->setFont(font);
    box->setAlignment(align);
    box->setGeometry(where);
    box->setStyleSheet(QStringLiteral("QLineEdit { background-color: %1; color: black;"
                                      " border: 1px solid rgb(40, 44, 20); padding: 0px; margin: 0px; }")
                           .arg(back.name()));
    box->hide();
    return box;
}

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
        const QRectF ring(2, 2, kRingBox - 4, kRingBox - 4);
        p.setPen(QPen(QColor(24, 24, 16, 210), 3.4));
        p.drawEllipse(ring);
        p.setPen(QPen(colour_, 1.8));
        p.drawEllipse(ring);
    }
};

QColor sideColour(int code)
{
    const green::BowlColour* c = green::bowlColour(code);
    return c ? QColor::fromRgb(c->rgb) : QColor(Qt::white);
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

}  // namespace

void Green::makeRink(int r)
{
    if (r < 1 || r > 4 || rinkMade_[r - 1])
        return;
    rinkMade_[r - 1] = true;
    const std::size_t k = static_cast<std::size_t>(r - 1);
    QFont scoreFont(QStringLiteral("Liberation Serif"));
    scoreFont.setPointSizeF(11.25);
    scoreFont.setBold(true);
    QFont aimFont(QStringLiteral("DejaVu Sans"));
    aimFont.setPixelSize(9);
    const QColor scoreBack(0x8F, 0x98, 0x40);
    const QColor text1Back(0x92, 0x9A, 0x41);
    const int nearX = lineNearX(r);

    QLabel* mat = pictureBox(this, QStringLiteral("Mat%1").arg(r), twipsRect(nearX - 65, 6540, 135, 195));
    mat->setPixmap(Pictures::get(QStringLiteral("MAT")));
    Mat.slot(k) = mat;

    Textabcd.slot(k) = lockedBox(this, QStringLiteral("Text%1").arg(QChar('a' + r - 1)),
                                 twipsRect(nearX - 125, 5760, 250, 225), scoreBack, aimFont, Qt::AlignCenter,
                                 QStringLiteral("00"));

    auto* meter = new AnimatedPicture(this);
    meter->setObjectName(QStringLiteral("Power%1").arg(r));
    meter->setAnimation(QStringLiteral("POWER"));
    meter->setGeometry(twipsRect(nearX - 755, 5500, 1530, 150));
    meter->hide();
    connect(meter, &AnimatedPicture::pressed, this, [this, r] { meterPressed(r); });
    Power.slot(k) = meter;

    for (std::size_t i = 2 * k; i < 2 * k + 2; ++i) {
        const int n = static_cast<int>(i) + 1;
        Text.slot(i) = lockedBox(this, QStringLiteral("Text%1").arg(n),
                                 twipsRect(kScoreLeft[i], kScoreTop, kScoreWidth, kScoreHeight),
                                 i == 0 ? text1Back : scoreBack, scoreFont, Qt::AlignRight | Qt::AlignVCenter,
                                 QStringLiteral("0-00"));
        Who.slot(i) = pictureBox(this, QStringLiteral("Who%1").arg(n), twipsRect(kWhoLeft[i], kWhoTop, 345, 165));
        auto* figure = new AnimatedPicture(this);
        figure->setObjectName(QStringLiteral("Char%1").arg(n));
        figure->setGeometry(twipsRect(kCharLeft[i], 6235, kCharWidth, kCharHeight));
        figure->setAttribute(Qt::WA_TransparentForMouseEvents);
        figure->hide();
        Char.slot(i) = figure;
    }

    // Made late, so put where they would lie had they been made with the
    // green: each under the next control above it that is made.
    const std::vector<QWidget*> order = stackingOrder();
    QWidget* above = nullptr;
    for (auto it = order.rbegin(); it != order.rend(); ++it) {
        QWidget* w = *it;
        if (!w)
            continue;
        const bool fresh = w == Mat.made(k) || w == Textabcd.made(k) || w == Power.made(k) ||
                           w == Text.made(2 * k) || w == Text.made(2 * k + 1) || w == Who.made(2 * k) ||
                           w == Who.made(2 * k + 1) || w == Char.made(2 * k) || w == Char.made(2 * k + 1);
        if (fresh && above)
            w->stackUnder(above);
        above = w;
    }
}

std::vector<QWidget*> Green::stackingOrder() const
{
    std::vector<QWidget*> order;
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Mat.made(k));
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Textabcd.made(k));
    for (std::size_t k = 0; k < 4; ++k)
        order.push_back(Power.made(k));
    for (std::size_t i = 0; i < 8; ++i) {
        order.push_back(Text.made(i));
        // The badges stay readable where the turn frame passes under them.
        if (i == 0)
            order.push_back(turnFrame_);
        order.push_back(Who.made(i));
    }
    // Figures stand in front of their score boxes.
    for (std::size_t i = 0; i < 8; ++i)
        order.push_back(Char.made(i));
    for (const char* name : kTemplateNames)
        order.push_back(templates.value(QLatin1String(name)));
    // Bowls and jacks lie over the mats; the shot rings over everything else.
    order.insert(order.end(), Jack.begin(), Jack.end());
    order.insert(order.end(), bowls.begin(), bowls.end());
    order.insert(order.end(), teamBowls.begin(), teamBowls.end());
    order.insert(order.end(), shotRings_.begin(), shotRings_.end());
    return order;
}

void Green::buildControls()
{
    for (int k = 0; k < 4; ++k) {
        const int nearX = lineNearX(k + 1);
        Line[k] = AimLine{nearX, green::kLineFarY, nearX, green::kLineNearY, false};
    }

    for (const char* name : kTemplateNames) {
        auto* t = new AnimatedPicture(this);
        t->setObjectName(QLatin1String(name));
        t->setAnimation(QLatin1String(name));
        t->hide();
        templates.insert(QLatin1String(name), t);
    }

    // Bowls and jacks last, so that they lie over the mats.
    for (int k = 0; k < 4; ++k) {
        Jack[k] = pictureBox(this, QStringLiteral("Jack%1").arg(k + 1),
                             twipsRect(green::jackHome(k + 1), 1320, green::kJackSize, green::kJackSize));
    }
    for (int b = 0; b < green::kMaxBowls; ++b) {
        QLabel* label = pictureBox(this, QLatin1String(kBowlNames[b]),
                                   twipsRect(0, 0, green::kBowlWidth, green::kBowlHeight));
        (b < green::kBowls ? bowls[b] : teamBowls[b - green::kBowls]) = label;
    }
    // The comforts lie over everything else.
    for (int b = 0; b < green::kMaxBowls; ++b)
        shotRings_[b] = new ShotRing(this, QStringLiteral("Ring_") + QLatin1String(kBowlNames[b]));
    turnFrame_ = new TurnFrame(this);
    // Its place is under the first badge, which comes with rink 1.
    turnFrame_->stackUnder(templates.value(QLatin1String(kTemplateNames[0])));
}

void Green::setShowWhoseTurn(bool on)
{
    showWhoseTurn_ = on;
    syncComforts();
}

void Green::setShowShotBowls(bool on)
{
    showShotBowls_ = on;
    syncComforts();
}

void Green::syncComforts()
{
    const green::MatchState& s = state_;
    const bool onShow = s.rinkShown && s.Rink >= 1 && s.Rink <= 4;

    // A running bowl sets Busy and clears the marks, so the rules hide both.
    const int side = showWhoseTurn_ && onShow ? green::sideToBowl(s) : 0;
    if (side != 0) {
        const QLineEdit* box = Text[2 * (s.Rink - 1) + side - 1];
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
        // Practice has no sides to count for; its nearest bowl is named instead.
        const bool marked = showShotBowls_ && onShow && !s.practice && s.holds(box) && p.visible;
        if (marked) {
            const QPointF centre((p.left + green::kBowlWidth / 2.0) / kTwipsPerPixel,
                                 (p.top + green::kBowlHeight / 2.0) / kTwipsPerPixel);
            shotRings_[b]->move(qRound(centre.x() - kRingBox / 2.0), qRound(centre.y() - kRingBox / 2.0));
        }
        shotRings_[b]->setVisible(marked);
    }
    syncStraightHint();
}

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
    if (where.right() >= width())
        where.moveRight(aim.left() - 1 - gap);
    where.moveTop(aim.center().y() - where.height() / 2);
    straightHint_->setGeometry(where);
    straightHint_->show();
    straightHint_->raise();
}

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

void Green::syncView()
{
    const green::MatchState& s = state_;
    const bool onShow = s.rinkShown && s.Rink >= 1 && s.Rink <= 4;
    bool linesChanged = false;

    for (int k = 0; k < 4; ++k) {
        const bool mine = onShow && k == s.Rink - 1;
        if (mine)
            makeRink(k + 1);
        if (rinkMade_[k]) {
            Mat[k]->setVisible(mine);
            Power[k]->setVisible(mine);
            Textabcd[k]->setVisible(mine);
        }
        if (mine) {
            const QString aim = QString::fromStdString(green::aimText(s.Ang4));
            if (Textabcd[k]->text() != aim)
                Textabcd[k]->setText(aim);
            showPiece(Jack[k], s.jack, jackSprites_[k]);
        } else {
            Jack[k]->hide();
        }

        AimLine& line = Line[k];
        const AimLine before = line;
        line.X1 = mine ? s.lineFarX : line.X2;
        line.Visible = mine && s.lineShown;
        linesChanged |= before.X1 != line.X1 || before.Visible != line.Visible;

        for (int side = 0; side < 2 && rinkMade_[k]; ++side) {
            const int i = 2 * k + side;
            Text[i]->setVisible(mine);
            Who[i]->setVisible(mine);
            Char[i]->setVisible(mine);
            if (Char[i]->running() != mine)
                Char[i]->setRunning(mine);
            if (mine) {
                const QString score = s.practice ? QString() : QString::fromStdString(s.scoreTexts[side]);
                if (Text[i]->text() != score)
                    Text[i]->setText(score);
            }
        }
    }

    for (int b = 0; b < green::kMaxBowls; ++b)
        showPiece(bowlLabel(static_cast<green::BowlBox>(b)), s.bowl(static_cast<green::BowlBox>(b)), bowlSprites_[b]);
    syncPositions();
    syncComforts();

    if (linesChanged)
        update();
}

void Green::syncPositions()
{
    const green::MatchState& s = state_;
    const bool team = s.format != green::Format::singles && !s.practice && s.rinkShown && s.Rink >= 1 &&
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
        const int left = side == 1 ? kWhoLeft[i] + 360 : kScoreLeft[i];
        box->setGeometry(twipsRect(left, kWhoTop - 15, 450, 165));
        const bool now = side == due;
        const QString text = QString::fromStdString(green::positionDue(s, side));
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
    const int rink = state_.Rink;
    if (rink < 1 || rink > 4 || (side != 1 && side != 2))
        return;
    const int i = 2 * (rink - 1) + side - 1;
    const AnimatedPicture* source = templates.value(animationName);
    Char[i]->setAnimation(source ? source->animation() : animationName);
    if (Char[i]->frameCount() == 0)
        Char[i]->resize(px(kCharWidth), px(kCharHeight));
    Who[i]->setPixmap(Pictures::get(badge));

    // Centred in its score box, a little high, near the box's left edge.
    const int figureHeight = Char[i]->height() * kTwipsPerPixel;
    const int top = kScoreTop + (kScoreHeight - figureHeight) / 2 - 10;
    Char[i]->move(px(kScoreLeft[i] + 60), px(top));
    syncView();
}

void Green::paintEvent(QPaintEvent*)
{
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
    if (state_.practice)
        paintPracticeDistances(p);
}

void Green::paintPaths(QPainter& p) const
{
    // Through the pieces' centres, under the pictures.
    const auto centre = [](int piece, const green::PathPoint& at) {
        const bool jack = piece == green::kJackPath;
        const double w = jack ? green::kJackSize : green::kBowlWidth;
        const double h = jack ? green::kJackSize : green::kBowlHeight;
        return QPointF((at.left + w / 2.0) / kTwipsPerPixel, (at.top + h / 2.0) / kTwipsPerPixel);
    };
    const auto draw = [&](int piece, const green::Path& path) {
        if (path.size() < 2)
            return;
        const QColor colour = piece == green::kJackPath
                                  ? QColor(250, 250, 240)
                                  : sideColour(green::colourOf(state_, green::playerOfBox(static_cast<green::BowlBox>(piece))));
        QPolygonF line;
        for (const green::PathPoint& at : path)
            line << centre(piece, at);
        p.setPen(QPen(colour, 1.0));
        p.drawPolyline(line);
    };
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (const TracedPath& t : paths_)
        draw(t.piece, t.points);
    if (run_)
        for (int piece = 0; piece <= green::kJackPath; ++piece)
            draw(piece, run_->paths()[piece]);
    p.restore();
}

void Green::paintPracticeDistances(QPainter& p) const
{
    if (run_)
        return;
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPixelSize(8);
    p.save();
    p.setFont(f);
    const auto nearest = practice::nearestBowl(state_);
    for (int b = 0; b < green::kBowls; ++b) {
        const auto box = static_cast<green::BowlBox>(b);
        const auto metres = practice::metresFromJack(state_, box);
        if (!metres)
            continue;
        const green::Piece& bowl = state_.bowl(box);
        const QString text = QString::fromStdString(practice::metresText(*metres));
        const QPoint at(px(bowl.left + green::kBowlWidth) + 2, px(bowl.top) + 6);
        p.setPen(QColor(20, 28, 10));
        p.drawText(at + QPoint(1, 1), text);
        p.setPen(nearest == box ? QColor(255, 232, 40) : QColor(250, 250, 240));
        p.drawText(at, text);
    }
    p.restore();
}

bool Green::event(QEvent* event)
{
    // The main window passes its activation on to its children.
    if (event->type() == QEvent::WindowActivate)
        activateMatch();
    return QWidget::event(event);
}

}  // namespace kestamo
