/*
 * Plays a match log back on the rules alone. start() resets a MatchState from the log's settings
 * and first jack. deliver() checks each logged bowl against the slot due and turns its weight and
 * aim into delivery values; the caller then runs the bowl with random(). settle() checks that the
 * run took exactly the recorded draws, counts shots, and compares each finished end with its kept
 * digest. script_ is shared between the two: deliver() loads the bowl's draws and settle() swaps
 * in the next end's jack. After the first fault, every later deliver() and settle() returns
 * nothing.
 */
#include "replay/Replay.h"

#include "green/BowlRun.h"
#include "green/Match.h"
#include "green/MatchDraws.h"

namespace kestamo::replay {

// The place comes first, for example "end 3, bowl 5: " and then the reason.
std::string ReplayFault::text() const
{
    return "end " + std::to_string(end) + ", bowl " + std::to_string(bowl) + ": " + reason;
}

std::string ReplayFault::playerText() const
{
    // A slot below 1 means no bowl of this end had been handed out yet, so the fault lies in how
    // the end began.
    if (bowl < 1)
        return "end " + std::to_string(end) + " does not begin as it was recorded";
    return "bowl " + std::to_string(bowl) + " of end " + std::to_string(end) + " does not play out as it was recorded";
}

void Replayer::start(green::MatchState& s)
{
    const LogSettings& st = log_.settings;
    // A fresh state, so nothing from the match shown before carries over. Inter is 1 for an
    // interactive log and 2 otherwise.
    s = green::MatchState{};
    s.Play = 0;
    s.Inter = st.interact ? 1 : 2;
    s.Total3 = st.shotsToWin;
    s.format = st.format;
    s.Lab1 = st.side1.colour;
    s.Lab2 = st.side2.colour;
    // An empty log still gets a jack so that the layout can go ahead; the fault for it is raised
    // at the end of start().
    const int jackTop = log_.ends.empty() ? green::kStartJackLow : log_.ends.front().jackTop;
    green::prepareMatch(s, st.rink, green::jackHome(st.rink), st.first, jackTop, st.side1.code,
                        st.side2.code);
    green::layOutMatch(s);
    // Nobody thinks in a replay: the log says every bowl.
    s.CpuTurn = 0;
    // From here rng_ reads from script_, so each draw a run takes is the next one the log kept.
    rng_.play(&script_);
    next_ = 0;
    end_ = 1;
    bowl_ = 0;
    fault_.reset();
    if (log_.ends.empty())
        fail("the log has no end");
}

// Only the first fault is kept, stamped with the end and slot current then. Returning nullopt_t
// lets `return fail(...)` serve any optional result.
std::nullopt_t Replayer::fail(std::string reason)
{
    if (!fault_)
        fault_ = ReplayFault{end_, bowl_, std::move(reason)};
    return std::nullopt;
}

std::optional<green::Delivery> Replayer::deliver(green::MatchState& s)
{
    if (done())
        return std::nullopt;
    // next_ moves on even when a check below fails; the fault makes done() true, so nothing reads
    // further.
    const LoggedDelivery& d = log_.deliveries[next_++];
    // Taken before the checks, so that a fault names the slot that was due.
    bowl_ = s.Bowl;
    if (!green::gameOn(s))
        return fail("the match was already won");
    // For example, the log holds end 2, slot 3 while the state is at end 2, slot 4: a fault.
    if (d.end != end_ || d.slot != s.Bowl)
        return fail("the log has end " + std::to_string(d.end) + ", bowl " + std::to_string(d.slot) +
                    " here");
    if (d.side != green::ownerOfSlot(s.Bowl, s.First))
        return fail("the log has side " + std::to_string(d.side) + " bowling out of turn");
    if (d.weight < 1 || d.weight > 50)
        return fail("weight " + std::to_string(d.weight) + " is off the meter");
    // The log keeps the aim relative to the near line, so the far point is nearX + aim.
    const int nearX = green::lineNearX(s.Rink);
    const auto values = green::deliveryValues(d.weight, nearX + d.aim, nearX);
    if (!values)
        return fail("no delivery for weight " + std::to_string(d.weight));
    green::showBowlDue(s, nearX + d.aim, true);
    script_ = DrawScript{d.draws};
    return values;
}

std::optional<green::AfterBowl> Replayer::settle(green::MatchState& s)
{
    if (fault_)
        return std::nullopt;
    // The run must have taken every recorded draw and no more.
    if (script_.broken || !script_.usedUp())
        return fail("the run does not take the draws it was played with");
    green::measureShots(s);
    // At an end's last slot, the state is captured before afterBowl moves on, so the digest covers
    // the end as it finished.
    const bool last = s.Bowl == green::endSlots(s);
    std::string restText;
    if (last) {
        restText = canonicalState(s);
        // The jack of the next end, if the log has one, is the draw it was dealt.
        const std::size_t nextEnd = static_cast<std::size_t>(end_);
        // end_ counts from 1, so index end_ is the next end: with end_ 2 it is ends[2], the third.
        script_ = nextEnd < log_.ends.size() ? DrawScript{{log_.ends[nextEnd].jackTop}} : DrawScript{};
    } else {
        script_ = DrawScript{};
    }
    // afterBowl may draw the next jack from rng_, which now reads that script.
    const green::AfterBowl after = green::afterBowl(s, rng_);
    s.CpuTurn = 0;
    if (script_.broken || !script_.usedUp())
    {
        // A jack left unused with no new end means the log offered an end the rules never reached.
        if (!after.newEnd)
            return fail("the log goes on to an end the match never had");
        return fail(static_cast<std::size_t>(end_) < log_.ends.size()
                        ? "the next end's jack is not one the rules deal"
                        : "the log has no jack for the next end");
    }
    if (after.endCompleted) {
        // end_ counts from 1, so ends[end_ - 1] is the end just finished.
        const LoggedEnd& kept = log_.ends[static_cast<std::size_t>(end_ - 1)];
        if (kept.digest != endDigest(restText, s))
            return fail("the state after the end differs from the kept digest");
        ++end_;
    }
    if (after.gameCompleted && next_ < log_.deliveries.size())
        return fail("the log goes on after the match was won");
    return after;
}

ReplayResult replayMatch(const MatchLog& log, green::MatchState& s)
{
    // The same loop the panel steps through, run straight through with no pacing.
    ReplayResult out;
    Replayer r(log);
    r.start(s);
    while (!r.done()) {
        const auto d = r.deliver(s);
        if (!d)
            break;
        green::BowlRun run(s, *d, r.random());
        run.runToEnd();
        const auto after = r.settle(s);
        if (!after)
            break;
        if (after->endCompleted)
            out.ends.push_back(s.endShots.back());
        if (after->gameCompleted)
            out.completed = true;
    }
    out.fault = r.fault();
    // The log stopped with no fault before the match was won. An end kept with a digest was meant
    // to finish, so stopping inside it is a fault. The bounds test keeps the index inside
    // log.ends.
    if (!out.fault && !out.completed && static_cast<std::size_t>(r.end()) <= log.ends.size() &&
        !log.ends[static_cast<std::size_t>(r.end() - 1)].digest.empty())
        out.fault = ReplayFault{r.end(), r.bowl(), "the log stops before the end it kept is finished"};
    out.total1 = s.Total1;
    out.total2 = s.Total2;
    return out;
}

}  // namespace kestamo::replay
