/*
 * Holds the lesson as a step machine. The coached end runs matAndJack, aim, weight, watching, and
 * then bowling and watching in turn until the coached bowls are done; matchAhead, match and done
 * follow. use decides per step whether a key belongs to the lesson, to the green or to nobody.
 * goOn, aimed, bowlLeft, rested and matchOver move the step as Coach reports events. heading and
 * lines build the panel's text from the current step and from the advice, shot and scores kept
 * here.
 */
#include "coach/Lesson.h"

#include <cstdlib>
#include <utility>

#include "green/MatchState.h"

namespace kestamo::coach {

namespace {

std::string presses(int n)
{
    return std::to_string(n) + (n == 1 ? " press" : " presses");
}

std::string shots(int n)
{
    return std::to_string(n) + (n == 1 ? " shot" : " shots");
}

const char* const kBowlKeys = "Set the line with Left and Right, then Return to start the meter and Return again to bowl.";

}  // namespace

Lesson::Lesson(std::string opponent, std::string meter, int line)
    : opponent_(std::move(opponent)), meter_(std::move(meter)), line_(line)
{
}

const std::string& Lesson::readyLine()
{
    static const std::string line =
        "You are ready for Practice (Ctrl+P), a Friendly Match (Ctrl+F), Challenges, or the Club Singles career.";
    return line;
}

KeyUse Lesson::use(Key k) const
{
    switch (step_) {
    case Step::matAndJack:
    case Step::matchAhead:
    case Step::done:
        // In the steps that only explain, Return advances the lesson, the other key goes to the
        // green and the arrows do nothing.
        return k == Key::goOn ? KeyUse::lesson : k == Key::other ? KeyUse::green : KeyUse::ignored;
    case Step::aim:
        // The meter waits until the line is wide, as the lines say.
        return k == Key::goOn ? KeyUse::ignored : KeyUse::green;
    case Step::weight:
    case Step::watching:
    case Step::bowling:
    case Step::match:
        return KeyUse::green;
    }
    // This is reached only by a step value outside the enum.
    return KeyUse::ignored;
}

void Lesson::goOn()
{
    switch (step_) {
    case Step::matAndJack:
        step_ = Step::aim;
        break;
    case Step::matchAhead:
        step_ = Step::match;
        // The match starts with the person due and with no advice, computer words or shot carried
        // over from the coached end.
        personDue_ = true;
        lastAdvice_.clear();
        lastComputer_.clear();
        shot_ = 0;
        break;
    default:
        break;
    }
}

void Lesson::aimed(int n)
{
    // n is negative for a left line; the width counts either way.
    presses_ = std::abs(n);
    if (step_ == Step::aim && presses_ >= kWideEnough)
        step_ = Step::weight;
}

void Lesson::meterStarted()
{
    meterOn_ = true;
}

void Lesson::bowlLeft(bool person, int aim)
{
    meterOn_ = false;
    // Only the person's aim is kept, for the bowling step's line about it.
    if (person)
        lastAim_ = aim;
    if (step_ == Step::weight || step_ == Step::bowling)
        step_ = Step::watching;
    // Match bowls are counted so that endWithoutShots's reset shows the replay note only until the
    // next bowl leaves.
    if (step_ == Step::match)
        ++matchBowls_;
}

void Lesson::rested(bool person, const std::string& words, int shot)
{
    shot_ = shot;
    (person ? lastAdvice_ : lastComputer_) = words;
    // Outside watching, as in the match, resting does not move the step.
    if (step_ != Step::watching)
        return;
    ++coached_;
    // After the last coached bowl rests, the step becomes matchAhead; before that it returns to
    // bowling.
    step_ = coached_ < kCoachedBowls ? Step::bowling : Step::matchAhead;
}

void Lesson::turn(bool personDue)
{
    personDue_ = personDue;
}

void Lesson::endWithoutShots()
{
    // replayed_ stays set; only matchBowls_ going back to 0 brings the note back.
    replayed_ = true;
    matchBowls_ = 0;
    shot_ = 0;
}

void Lesson::matchOver(int shotsYou, int shotsThem)
{
    shotsYou_ = shotsYou;
    shotsThem_ = shotsThem;
    step_ = Step::done;
}

std::string Lesson::heading() const
{
    switch (step_) {
    case Step::matAndJack: return "Learn to Bowl: the rink";
    case Step::aim: return "The aim line and the bias";
    case Step::weight: return "The meter: the weight";
    case Step::watching: return "Watch the bowl";
    // coached_ counts rested coached bowls, so the heading numbers the next one.
    case Step::bowling: return "Bowl " + std::to_string(coached_ + 1) + " of " + std::to_string(kCoachedBowls);
    case Step::matchAhead: return "Now an end against " + opponent_;
    case Step::match: return "An end against " + opponent_;
    case Step::done: return "Well played";
    }
    return {};
}

std::vector<std::string> Lesson::lines() const
{
    switch (step_) {
    case Step::matAndJack:
        return {"You bowl from the mat, at the near end of the rink (at the bottom).",
                "The small white ball up the rink is the jack.",
                "Bowl so your bowls stop as near the jack as you can: the nearest bowls score.",
                "Press Return to go on."};
    case Step::aim:
        return {"Left and Right swing the aim line from the mat.",
                "A bowl is weighted on one side, its bias: it runs out along the line and curls back in as "
                "it slows.",
                "So the line must point wide of the jack, never straight at it: for this jack about " +
                    presses(line_) + " either way.",
                "Press Left or Right until the line is at least " + presses(kWideEnough) + " wide (now " +
                    std::to_string(presses_) + ")."};
    case Step::weight:
        if (meterOn_)
            return {"The meter is running.", "Press Return again to stop it and bowl."};
        return {"The bar above the mat is the meter: it sets the weight, how far the bowl runs.",
                "Press Return to start the meter and Return again to stop it: the higher it is, the farther "
                "the bowl goes.",
                "For this jack, stop it " + meter_ + "."};
    case Step::watching:
        return {"Watch it run out along the line and curl in on its bias as it slows."};
    case Step::bowling: {
        std::vector<std::string> out{"Your bowl: " + lastAdvice_};
        if (lastAim_ != 0)
            out.push_back("Its line was " + presses(std::abs(lastAim_) / green::kAimStep) +
                          (lastAim_ < 0 ? " left" : " right") + "; each bowl starts straight again.");
        out.push_back(meterOn_ ? "The meter is running: Return again to bowl." : kBowlKeys);
        return out;
    }
    case Step::matchAhead:
        return {"Your bowl: " + lastAdvice_,
                "Now a short end against " + opponent_ + ", the gentlest computer player.",
                "You each have four bowls and take turns; you bowl first.",
                "At the end, each bowl nearer the jack than the other side's nearest scores a shot.",
                "Press Return to start."};
    case Step::match: {
        std::vector<std::string> out;
        if (!lastAdvice_.empty())
            out.push_back("Your last bowl: " + lastAdvice_);
        if (!lastComputer_.empty())
            out.push_back(opponent_ + "'s last bowl: " + lastComputer_);
        // shot_ is 1 when the person holds shot; any other non-zero value means the opponent.
        if (shot_ != 0)
            out.push_back(shot_ == 1 ? "You hold shot: your bowl is nearest." : opponent_ + " holds shot.");
        if (replayed_ && matchBowls_ == 0)
            out.push_back("Nobody scored that end, so another is played.");
        if (!personDue_)
            out.push_back(opponent_ + " is bowling.");
        else
            out.push_back(meterOn_ ? "The meter is running: Return again to bowl." : kBowlKeys);
        return out;
    }
    case Step::done: {
        std::vector<std::string> out;
        // Equal totals take the else branch and report the opponent's total.
        if (shotsYou_ > shotsThem_)
            out.push_back("You won the end by " + shots(shotsYou_) + ".");
        else
            out.push_back(opponent_ + " won the end by " + shots(shotsThem_) + ".");
        out.push_back(readyLine());
        out.push_back("Press Return to leave the lesson.");
        return out;
    }
    }
    return {};
}

}  // namespace kestamo::coach
