/*
 * Runs one delivered bowl up the green, one step at a time. The constructor takes the delivery,
 * marks the state busy (Pass 10, Busy 1, line hidden) and records where every piece starts. Each
 * step() moves the bowl by its weight and drift, and slows the pace and bends the drift as travel
 * runs down. pairScan() then tests pairs of bowls and bowls against the jack, applying the ditch
 * rules after every pair. When travel ends, bowls lying off this rink are taken out, and
 * recordPaths() keeps each moved piece's positions stamped with step numbers.
 */
#include "green/BowlRun.h"

#include <algorithm>
#include <cstdlib>

#include "green/Match.h"
#include "platform/Timings.h"

namespace kestamo::green {

namespace {

// The pair scan takes its first bowl in this order: side 2's bowls from the
// last to the first, then side 1's; the second bowl runs through all the
// others in the same order. In singles: 2d 2c 2b 2a 1d 1c 1b 1a. Touchers in
// the ditch come back to rest the sides' first bowls first: 1a 2a 1b 2b ...
void fillOrders(Format f, std::array<BowlBox, kMaxBowls>& scan, std::array<BowlBox, kMaxBowls>& ditch)
{
    const int perSide = bowlsPerSide(f);
    int i = 0;
    for (int side = 2; side >= 1; --side)
        for (int letter = perSide - 1; letter >= 0; --letter)
            scan[static_cast<std::size_t>(i++)] = boxOf(side, letter);
    i = 0;
    for (int letter = 0; letter < perSide; ++letter)
        for (int side = 1; side <= 2; ++side)
            ditch[static_cast<std::size_t>(i++)] = boxOf(side, letter);
}

struct Pair {
    BowlBox a;
    BowlBox b;
};

struct Spot {
    int left = 1;
    int top = 1;
};

}  // namespace

// The rink bands overlap by 10 twips: left 2385 lies on both rink 1 and rink 2. Any rink number
// outside 1..4 is never off.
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
    // Only a run the person takes part in is paced; other runs step with no delay.
    delay_ = person_ ? timings::kRunStepSeconds : 0.0;
    s_.Pass = 10;
    s_.clearShotMarks();
    s_.Busy = 1;
    s_.lineShown = false;
    // Worked example: with Travel 700, slowing starts once 525 remains, and the first bend comes
    // at 400, with the next one every 300 twips after that.
    slowMark_ = travel_ / 4.0 * 3.0;
    bendMark_ = travel_ - 300;
    fillOrders(s.format, scanOrder_, ditchOrder_);
    boxes_ = 2 * bowlsPerSide(s.format);
    for (int i = 0; i < kMaxBowls; ++i) {
        const Piece& p = s_.bowl(static_cast<BowlBox>(i));
        lastSeen_[static_cast<std::size_t>(i)] = {p.left, p.top, 0};
    }
    lastSeen_[kJackPath] = {s_.jack.left, s_.jack.top, 0};
    // The delivered bowl leaves from the mat, wherever its picture waited.
    lastSeen_[box_] = {posLeft_, posTop_, 0};
    // With no travel, the run is finished before its first step, and step() returns false.
    if (travel_ <= 0)
        finished_ = true;
}

void BowlRun::paceAsWatched()
{
    // Pacing can be switched on only before the first step and only when the run is not already
    // paced.
    if (steps_ > 0 || person_)
        return;
    person_ = true;
    delay_ = timings::kRunStepSeconds;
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

    // Tops fall as the bowl goes up the green; Hand 1 drifts left, and Hand 2 drifts right.
    posTop_ -= d_.Weight;
    posLeft_ += d_.Hand == 1 ? -drift_ : drift_;
    // Drift 1..3 shows stage 2, and drift below -4 shows stage 3. Other drifts keep the stage the
    // run already has, which is 1 from the first step on, so sprites_[stage_ - 1] is always in
    // range.
    if (drift_ > 0 && drift_ < 4)
        stage_ = 2;
    else if (drift_ < -4)
        stage_ = 3;
    else if (stage_ == 0)
        stage_ = 1;

    // Reaching kStopTop ends the run at that line, whatever travel was left.
    if (posTop_ <= kStopTop) {
        posTop_ = kStopTop;
        travel_ = 0;
    }

    Piece& me = s_.bowl(box_);
    me.left = posLeft_;
    me.top = posTop_;
    if (me.sprite != sprites_[stage_ - 1])
        me.sprite = sprites_[stage_ - 1];
    me.visible = true;
    widest_ = std::max(widest_, std::abs(posLeft_ - s_.MatLeft));

    travel_ -= d_.Weight;
    unsettled_ = true;
    pairScan();

    // Paths are recorded after pairScan, so pieces knocked in this step are in the paths too.
    if (travel_ > 0) {
        recordPaths();
        return true;
    }
    // The rink limits are tested only once, at the end of the run, not at each step.
    applyRinkLimits();
    recordPaths();
    finished_ = true;
    return false;
}

void BowlRun::recordPaths()
{
    const auto note = [this](std::size_t i, const Piece& p) {
        // Hidden or unmoved pieces add nothing. A piece's first move also stores where it was last
        // seen, with that position's step number.
        if (!p.visible || (p.left == lastSeen_[i].left && p.top == lastSeen_[i].top))
            return;
        Path& path = paths_[i];
        if (path.empty())
            path.push_back(lastSeen_[i]);
        lastSeen_[i] = {p.left, p.top, steps_};
        path.push_back(lastSeen_[i]);
    };
    for (int i = 0; i < boxes_; ++i) {
        const BowlBox b = scanOrder_[static_cast<std::size_t>(i)];
        note(static_cast<std::size_t>(b), s_.bowl(b));
    }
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
    for (int i = 0; i < boxes_; ++i) {
        const BowlBox b = ditchOrder_[static_cast<std::size_t>(i)];
        Piece& p = s_.bowl(b);
        // A toucher already taken out keeps its mark but lies at (0, 0): raising
        // it to the ditch would take it out again after every pair and so end
        // every later run of the end at its first step.
        const bool takenOut = p.left + p.top <= 0;
        if (p.top <= kDitchTop && s_.toucher(b) == 1 && !takenOut && p.top != kToucherDitchTop) {
            p.top = kToucherDitchTop;
            unsettled_ = true;
        }
    }
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        if (!boxInPlay(s_.format, box))
            continue;
        Piece& p = s_.bowl(box);
        const bool toucher = s_.toucher(box) == 1;
        // A bowl is out if it is in the ditch and not a toucher, if it stopped short after travel
        // has ended and is not a toucher, or if it is off the green sideways. Taking a bowl out
        // also ends the running bowl's travel.
        const bool out = (p.top <= kDitchTop && !toucher) ||
                         (p.top >= kShortTop && p.top < kWaitingTop && travel_ < 1 && !toucher) ||
                         p.left < kGreenLeftMin || p.left > kGreenLeftMax;
        // A bowl already taken out lies at (0, 0), and this check keeps it from being taken out
        // again.
        if (out && p.left + p.top > 0) {
            takeOut(p);
            travel_ = 0;
            unsettled_ = true;
        }
    }
}

void BowlRun::applyRinkLimits()
{
    for (int b = 0; b < kMaxBowls; ++b) {
        const auto box = static_cast<BowlBox>(b);
        if (boxInPlay(s_.format, box) && offRink(s_.Rink, s_.bowl(box).left))
            takeOut(s_.bowl(box));
    }
}

void BowlRun::pairScan()
{
    Piece& jack = s_.jack;
    // Each bowl against each other one: a block of `block` pairs a bowl.
    const int block = boxes_ - 1;
    const int pairs = boxes_ * block;
    const auto pairNumber = [&](int n) {
        const int ai = (n - 1) / block;
        int bi = (n - 1) % block;
        if (bi >= ai)
            ++bi;
        return Pair{scanOrder_[static_cast<std::size_t>(ai)], scanOrder_[static_cast<std::size_t>(bi)]};
    };

    // The scan starts at the block of the bowl lying at the running bowl's left; if several bowls
    // share that left, the last one decides.
    int pair = 1;
    for (int i = 0; i < boxes_; ++i)
        if (s_.bowl(scanOrder_[static_cast<std::size_t>(i)]).left == posLeft_)
            pair = 1 + block * i;
    int count = 1;
    int fullScans = 0;

    while (pair <= pairs) {
        const Pair pr = pairNumber(pair);
        Piece& pa = s_.bowl(pr.a);
        Piece& pb = s_.bowl(pr.b);
        Spot a, b;
        // A toucher in the ditch leaves both spots at (1, 1). Their sum of 4 then fails the hit
        // test below, so such a pair never strikes.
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
            // The struck bowl is pushed 45 twips up, and the running bowl keeps a quarter of its
            // travel; for example, 400 becomes 100.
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
            // d is the bowl's left offset from the jack, which picks how far the jack is knocked
            // sideways for each hand.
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
            // A jack knocked into the ditch rests at its ditch line.
            if (jack.top <= kDitchTop)
                jack.top = kJackDitchTop;
            // Only the running bowl striking the jack itself is a toucher; a
            // bowl that merely lies where it is (bowls not interacting) is not.
            const Piece& me = s_.bowl(box_);
            if (me.left == a.left && me.top == a.top && me.left == posLeft_ && me.top == posTop_) {
                s_.toucher(box_) = 1;
                unsettled_ = true;
            }
        }

        applyDitchRules();

        ++pair;
        // Without a hit, the scan covers only the starting block. A hit restarts it at pair 1 as a
        // full scan, and after kMaxFullScans restarts the scan stops and is counted in
        // scansCutShort_.
        if (count == block)
            pair = pairs + 1;
        ++count;
        if (hit) {
            if (++fullScans > kMaxFullScans) {
                ++scansCutShort_;
                break;
            }
            pair = 1;
            count = block + 3;  // never the end of a block again: the rest is a full scan
        }
    }
}

}  // namespace kestamo::green
