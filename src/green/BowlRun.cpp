#include "green/BowlRun.h"

#include <algorithm>
#include <cstdlib>

#include "green/Match.h"
#include "platform/Timings.h"

namespace kestamo::green {

namespace {

// The order in which the pair scan takes its first bowl; the second bowl runs
// through the other seven in the same order.
constexpr BowlBox kScanOrder[kBowls] = {bowl2d, bowl2c, bowl2b, bowl2a,
                                        bowl1d, bowl1c, bowl1b, bowl1a};
// The order in which touchers in the ditch are brought back to rest.
constexpr BowlBox kDitchOrder[kBowls] = {bowl1a, bowl2a, bowl1b, bowl2b,
                                         bowl1c, bowl2c, bowl1d, bowl2d};
constexpr int kPairs = 56;
constexpr int kBlock = 7;

struct Pair {
    BowlBox a;
    BowlBox b;
};

constexpr Pair pairNumber(int n)
{
    const int ai = (n - 1) / kBlock;
    int bi = (n - 1) % kBlock;
    if (bi >= ai)
        ++bi;
    return Pair{kScanOrder[ai], kScanOrder[bi]};
}

struct Spot {
    int left = 1;
    int top = 1;
};

}  // namespace

bool offRink(int rink, int left)
{
    switch (rink) {
    case 1: return left > 2390;
    case 2: return left < 2380 || left > 4700;
    case 3: return left < 4690 || left > 7010;
    case 4: return left < 7000;
    default: return false;
    }
}

BowlRun::BowlRun(MatchState& s, const Delivery& d, Random& rng)
    : s_(s),
      rng_(rng),
      d_(d),
      box_(boxOfSlot(s.Bowl, s.First)),
      posLeft_(s.MatLeft),
      posTop_(s.MatTop),
      drift_(d.Drift0),
      travel_(d.Travel),
      person_(personTakesPart(s))
{
    const char side = d.Hand == 1 ? 'L' : 'R';
    const int colour = colourOf(s, playerOfBox(box_));
    for (int stage = 1; stage <= 3; ++stage)
        sprites_[stage - 1] = bowlSprite(colour, side, stage);
    delay_ = person_ ? timings::kRunStepSeconds : 0.0;
    s_.Pass = 10;
    s_.holdsShot.fill(false);
    s_.Busy = 1;
    s_.lineShown = false;
    slowMark_ = travel_ / 4.0 * 3.0;
    bendMark_ = travel_ - 300;
    for (int i = 0; i < kBowls; ++i)
        lastSeen_[static_cast<std::size_t>(i)] = {s_.bowls[static_cast<std::size_t>(i)].left,
                                                  s_.bowls[static_cast<std::size_t>(i)].top, 0};
    lastSeen_[kJackPath] = {s_.jack.left, s_.jack.top, 0};
    // The delivered bowl leaves from the mat, wherever its picture waited.
    lastSeen_[box_] = {posLeft_, posTop_, 0};
    if (travel_ <= 0)
        finished_ = true;
}

bool BowlRun::step()
{
    if (finished_)
        return false;
    ++steps_;

    if (travel_ <= slowMark_) {
        if (person_)
            delay_ += timings::kRunStepGrowthSeconds;
        if (travel_ <= bendMark_) {
            drift_ -= 3;
            bendMark_ = travel_ - 300;
        }
    }

    posTop_ -= d_.Weight;
    posLeft_ += d_.Hand == 1 ? -drift_ : drift_;
    if (drift_ > 0 && drift_ < 4)
        stage_ = 2;
    else if (drift_ < -4)
        stage_ = 3;
    else if (stage_ == 0)
        stage_ = 1;

    if (posTop_ <= kStopTop) {
        posTop_ = kStopTop;
        travel_ = 0;
    }

    Piece& me = s_.bowls[box_];
    me.left = posLeft_;
    me.top = posTop_;
    if (me.sprite != sprites_[stage_ - 1])
        me.sprite = sprites_[stage_ - 1];
    me.visible = true;
    widest_ = std::max(widest_, std::abs(posLeft_ - s_.MatLeft));

    travel_ -= d_.Weight;
    unsettled_ = true;
    pairScan();

    if (travel_ > 0) {
        recordPaths();
        return true;
    }
    applyRinkLimits();
    recordPaths();
    finished_ = true;
    return false;
}

void BowlRun::recordPaths()
{
    const auto note = [this](std::size_t i, const Piece& p) {
        if (!p.visible || (p.left == lastSeen_[i].left && p.top == lastSeen_[i].top))
            return;
        Path& path = paths_[i];
        if (path.empty())
            path.push_back(lastSeen_[i]);
        lastSeen_[i] = {p.left, p.top, steps_};
        path.push_back(lastSeen_[i]);
    };
    for (std::size_t i = 0; i < kBowls; ++i)
        note(i, s_.bowls[i]);
    note(kJackPath, s_.jack);
}

void BowlRun::runToEnd()
{
    while (step()) {
    }
}

void BowlRun::takeOut(Piece& p)
{
    p.visible = false;
    p.left = 0;
    p.top = 0;
}

void BowlRun::applyDitchRules()
{
    // Nothing moved since the last pass changed nothing: this pass would not either.
    if (!unsettled_)
        return;
    unsettled_ = false;
    for (BowlBox b : kDitchOrder) {
        Piece& p = s_.bowls[b];
        // A toucher already taken out keeps its mark but lies at (0, 0): raising
        // it to the ditch would take it out again after every pair and so end
        // every later run of the end at its first step.
        const bool takenOut = p.left + p.top <= 0;
        if (p.top <= kDitchTop && s_.Toucher[b] == 1 && !takenOut && p.top != kToucherDitchTop) {
            p.top = kToucherDitchTop;
            unsettled_ = true;
        }
    }
    for (int b = 0; b < kBowls; ++b) {
        Piece& p = s_.bowls[b];
        const bool toucher = s_.Toucher[b] == 1;
        const bool out = (p.top <= kDitchTop && !toucher) ||
                         (p.top >= kShortTop && p.top < kWaitingTop && travel_ < 1 && !toucher) ||
                         p.left < kGreenLeftMin || p.left > kGreenLeftMax;
        if (out && p.left + p.top > 0) {
            takeOut(p);
            travel_ = 0;
            unsettled_ = true;
        }
    }
}

void BowlRun::applyRinkLimits()
{
    for (Piece& p : s_.bowls)
        if (offRink(s_.Rink, p.left))
            takeOut(p);
}

void BowlRun::pairScan()
{
    Piece& jack = s_.jack;

    int pair = 1;
    for (int i = 0; i < kBowls; ++i)
        if (s_.bowls[kScanOrder[i]].left == posLeft_)
            pair = 1 + kBlock * i;
    int count = 1;
    int fullScans = 0;

    while (pair <= kPairs) {
        const Pair pr = pairNumber(pair);
        Piece& pa = s_.bowls[pr.a];
        Piece& pb = s_.bowls[pr.b];
        Spot a, b;
        if (pa.top != kToucherDitchTop && pb.top != kToucherDitchTop) {
            a = {pa.left, pa.top};
            b = {pb.left, pb.top};
        }
        bool hit = false;

        if (s_.Inter == 1 && b.left < a.left + kBowlWidth && b.left + kBowlWidth >= a.left &&
            a.top >= b.top && b.top + kBowlHeight >= a.top && a.left + a.top + b.left + b.top > 4) {
            hit = true;
            const int r = rng_.draw(10, 1);
            if (d_.Hand == 1) {
                if (r <= 5) {
                    b.left -= drift_;
                    drift_ += rng_.draw(9, 9);
                } else {
                    b.left += 38;
                }
            } else {
                if (r <= 5) {
                    b.left += drift_;
                    drift_ -= rng_.draw(9, 9);
                } else {
                    b.left -= 38;
                }
            }
            b.top -= 45;
            travel_ = cint(travel_ / 4.0);
            pa.left = a.left;
            pa.top = a.top;
            pb.left = b.left;
            pb.top = b.top;
            unsettled_ = true;
        }

        if (jack.top > kDitchTop && a.left >= jack.left - 65 && a.left <= jack.left + 35 &&
            a.top >= jack.top - 75 && a.top <= jack.top + 35 && a.left + a.top > 0) {
            hit = true;
            const int d = a.left - jack.left;
            if (jack.top < a.top + 45) {
                jack.top -= 45;
                if (d_.Hand == 1) {
                    if (d <= -55)
                        jack.left += 38;
                    else if (d <= -25)
                        jack.left += drift_;
                    else if (d <= 15) {
                    } else
                        jack.left -= 38;
                } else {
                    if (d < -55)
                        jack.left += 38;
                    else if (d < -25) {
                    } else if (d < 15)
                        jack.left -= drift_;
                    else
                        jack.left -= 38;
                }
            } else {
                jack.top += 5;
                if (a.left + 38 >= jack.left + 23)
                    jack.left -= 38;
                else
                    jack.left += 38;
            }
            if (jack.top <= kDitchTop)
                jack.top = kJackDitchTop;
            // Only the running bowl striking the jack itself is a toucher; a
            // bowl that merely lies where it is (bowls not interacting) is not.
            const Piece& me = s_.bowls[box_];
            if (me.left == a.left && me.top == a.top && me.left == posLeft_ && me.top == posTop_) {
                s_.Toucher[box_] = 1;
                unsettled_ = true;
            }
        }

        applyDitchRules();

        ++pair;
        if (count == kBlock)
            pair = kPairs + 1;
        ++count;
        if (hit) {
            if (++fullScans > kMaxFullScans) {
                ++scansCutShort_;
                break;
            }
            pair = 1;
            count = 10;
        }
    }
}

}  // namespace kestamo::green
