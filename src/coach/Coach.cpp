/*
 * Runs the Learn to Bowl lesson on the shared green. start saves the green's setup, lays out a
 * coached solo end and routes the green's keys through key(), which asks the Lesson whether each
 * key advances the lesson, goes to the green or is ignored. The green's signals for a bowl
 * leaving, being counted, resting, and for bowl and game completion become Lesson calls, after
 * which the panel is redrawn. The green counts as the lesson's while its match serial equals the
 * one hold() recorded. greenChanged ends the lesson on any other serial, and leave empties and
 * restores the green only while the serial still matches.
 */
#include "coach/Coach.h"

#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include "coach/CoachAdvice.h"
#include "coach/CoachPanel.h"
#include "friendly/FriendlyRules.h"
#include "green/Green.h"
#include "green/Match.h"
#include "green/MatchDraws.h"
#include "green/Metres.h"
#include "green/Players.h"
#include "platform/Timings.h"
#include "practice/PracticeRules.h"

namespace kestamo {

namespace {
// A jack half way along the lengths practice deals: neither a long nor a
// short one for a first bowl.
constexpr int kJackLength = 5;

// Uses the explicit length, so the view need not be NUL-terminated.
QString text(std::string_view v)
{
    return QString::fromLatin1(v.data(), static_cast<int>(v.size()));
}
}  // namespace

// greenAlive_ watches the same green as green_, so the destructor can tell whether the green still
// exists before touching it.
Coach::Coach(Green& green, QWidget* area) : QObject(area), green_(green), greenAlive_(&green)
{
    panel_ = new CoachPanel(area);
    escape_ = new QShortcut(QKeySequence(Qt::Key_Escape), area);
    escape_->setEnabled(false);
    connect(escape_, &QShortcut::activated, this, &Coach::leave);
    connect(panel_->leaveButton, &QPushButton::clicked, this, &Coach::leave);
    connect(&green_, &Green::bowlLeaving, this, &Coach::leaving);
    connect(&green_, &Green::runCounted, this, &Coach::counted);
    connect(&green_, &Green::bowlRested, this, &Coach::restedAfter);
    connect(&green_, &Green::bowlCompleted, this,
            [this](const green::AfterBowl& after) { bowlCompleted(after.endCompleted && after.newEnd); });
    connect(&green_, &Green::gameCompleted, this, &Coach::gameCompleted);
    connect(&green_, &Green::matchChanged, this, &Coach::greenChanged);
}

Coach::~Coach()
{
    // The main window's children go in their own order: the green may be gone already.
    if (lesson_ && greenAlive_)
        green_.onKey = nullptr;
}

template <typename F>
void Coach::hold(F layOut)
{
    // laying_ stays true during layOut, so the matchChanged signals it raises are not taken by
    // greenChanged as another owner. The serial is read afterwards, once the new layout holds it.
    laying_ = true;
    layOut();
    serial_ = green_.matchSerial();
    laying_ = false;
}

void Coach::start(int lab1, int lab2)
{
    // A lesson already running is ended first, giving back its saved setup, so the setup saved
    // next is the green's own.
    if (isOn())
        leave();
    const green::MatchState& s = green_.state();
    // The green's settings are saved before the layout replaces them; leave gives them back.
    before_ = green::SetupKept::of(s);
    lab1_ = lab1;
    lab2_ = lab2;
    // The first entry of the opponents list becomes the lesson's opponent for the match step.
    const friendly::Opponent& weakest = friendly::opponents().front();
    opponent_ = weakest.code;

    // The jack's position is drawn from the green's own random source before the end is laid out.
    const int jackTop = practice::jackTopFor(kJackLength, green_.random());
    hold([&] {
        green_.layOutEnd([&](green::MatchState& round) {
            practice::startRound(round, {kRink, kJackLength, true, lab1}, jackTop);
        });
    });
    for (int side = 1; side <= 2; ++side)
        green_.dressFigure(side, text(green::kPersonFigure.figure), text(green::kPersonFigure.badge));
    // A bowl runs as far as its weight's travel, whatever its line.
    const int weight = (s.MatTop - s.jack.top) / green::deliveryValues(1, 0, 0)->Travel;
    lesson_ = std::make_unique<coach::Lesson>(std::string(weakest.grade), coach::meterWords(weight),
                                              coach::pressesForJack(s, weight, true));
    // While the lesson is on, the green hands each key to key() first; leave and the destructor
    // clear this hook.
    green_.onKey = [this](int k) { return key(k); };
    escape_->setEnabled(true);
    panel_->placeFor(kRink);
    panel_->show();
    show();
}

void Coach::leave()
{
    if (!isOn())
        return;
    lesson_.reset();
    green_.onKey = nullptr;
    escape_->setEnabled(false);
    panel_->hide();
    // The green is emptied and given its setup back only if it still holds the lesson's layout. A
    // match that has taken the green is left alone.
    if (green_.matchSerial() == serial_) {
        // This stops the matchChanged raised by clearGreen from reaching leave again through
        // greenChanged.
        laying_ = true;
        green_.clearGreen();
        laying_ = false;
        if (before_)
            before_->restore(green_.state());
    }
    before_.reset();
    // -1 matches no serial, so the slots that check the serial do nothing until the next start.
    serial_ = -1;
    emit ended();
}

void Coach::greenChanged()
{
    // Something else put its end or match on the green: the lesson gives way.
    if (isOn() && !laying_ && green_.matchSerial() != serial_)
        leave();
}

// Returns true when the key is consumed, so the green does nothing more with it.
bool Coach::key(int k)
{
    if (!isOn())
        return false;
    coach::Key which;
    switch (k) {
    case Qt::Key_Return:
    case Qt::Key_Enter: which = coach::Key::goOn; break;
    case Qt::Key_Left: which = coach::Key::left; break;
    case Qt::Key_Right: which = coach::Key::right; break;
    case Qt::Key_Space: which = coach::Key::other; break;
    // Any other key is left to the green.
    default: return false;
    }
    switch (lesson_->use(which)) {
    case coach::KeyUse::ignored:
        return true;
    case coach::KeyUse::lesson: {
        // The step is read before goOn, so a matchAhead step starts the match after it has
        // advanced to match.
        const coach::Step was = lesson_->step();
        if (was == coach::Step::done) {
            leave();
            return true;
        }
        lesson_->goOn();
        if (was == coach::Step::matchAhead)
            startMatch();
        show();
        return true;
    }
    case coach::KeyUse::green:
        break;
    }
    // Space hurries the green instead of being handled as a key.
    if (which == coach::Key::other)
        return green_.hurry();
    green_.handleKey(k);
    const green::MatchState& s = green_.state();
    // After the green handles the key, Return with Pass at 1 tells the lesson the meter is
    // running. An arrow reports the aim in presses: the far end's offset from the rink's near line
    // divided by one aim step.
    if (which == coach::Key::goOn && s.Pass == 1)
        lesson_->meterStarted();
    else if (which != coach::Key::goOn && s.Rink >= 1)
        lesson_->aimed((s.lineFarX - green::lineNearX(s.Rink)) / green::kAimStep);
    show();
    return true;
}

void Coach::startMatch()
{
    green::MatchState& s = green_.state();
    // Sets up a singles friendly against the lesson's opponent, keeping the colours that start was
    // given.
    friendly::applySettings(s, {opponent_, 1, true, green::Format::singles}, lab1_, lab2_);
    green_.setComputerPace(timings::kComputerPaceWithPersonMs);
    const green::MatchStart draw = green::drawMatchStart(green_.random());
    // The person bowls first, on the lesson's rink, so the lines stay where they were.
    hold([&] {
        green_.prepareMatch(kRink, green::jackHome(kRink), 1, draw.jackTop, green::kPersonCode, opponent_);
    });
    const auto opponent = friendly::opponentOf(opponent_);
    green_.dressFigure(1, text(green::kPersonFigure.figure), text(green::kPersonFigure.badge));
    // If the opponent's code has no entry, the second figure is left as it was.
    if (opponent)
        green_.dressFigure(2, text(opponent->figure), text(opponent->grade));
    green_.activateMatch();
}

void Coach::show()
{
    if (lesson_)
        panel_->showStep(lesson_->heading(), lesson_->lines());
}

void Coach::leaving(const green::Delivery&, int aim)
{
    // Signals from a green that now holds someone else's match are ignored.
    if (!isOn() || green_.matchSerial() != serial_)
        return;
    const green::MatchState& s = green_.state();
    // counted() reports on this same bowl.
    running_ = green::boxOfSlot(s.Bowl, s.First);
    // In the solo end every bowl is the person's.
    personRunning_ = s.soloEnd || green::playerOfBox(running_) == 1;
    lesson_->bowlLeft(personRunning_, aim);
    show();
}

void Coach::counted()
{
    if (!isOn() || green_.matchSerial() != serial_)
        return;
    const green::MatchState& s = green_.state();
    coach::Rest rest{s.bowl(running_), s.jack, 0, 0, s.Rink};
    // The last traced point of the running bowl is where it was last seen, which adviceFor uses
    // when it has left play.
    for (const Green::TracedPath& path : green_.paths())
        if (path.piece == running_ && !path.points.empty()) {
            rest.lastLeft = path.points.back().left;
            rest.lastTop = path.points.back().top;
        }
    std::string words;
    if (personRunning_) {
        words = coach::adviceFor(rest);
    } else {
        const auto metres = green::metresFromJack(s, running_);
        // A computer bowl gets only its distance, or "out of play" when it has none.
        words = metres ? coach::distanceWords(*metres) + " from the jack." : std::string("out of play.");
    }
    int shot = 0;
    // shot stays 0 in the solo end; in the match it is the player who owns the nearest bowl.
    if (!s.soloEnd)
        if (const auto nearest = green::nearestBowl(s))
            shot = green::playerOfBox(*nearest);
    lesson_->rested(personRunning_, words, shot);
    show();
}

void Coach::restedAfter()
{
    // Turns matter only in the match, not in the solo end.
    if (!isOn() || green_.matchSerial() != serial_ || green_.state().soloEnd)
        return;
    lesson_->turn(green::personDue(green_.state()));
    show();
}

void Coach::bowlCompleted(bool endWithoutShots)
{
    // Only in the match step does an end with no shots reset the lesson's bowl count.
    if (isOn() && green_.matchSerial() == serial_ && endWithoutShots && lesson_->step() == coach::Step::match)
        lesson_->endWithoutShots();
}

void Coach::gameCompleted()
{
    if (!isOn() || green_.matchSerial() != serial_ || lesson_->step() != coach::Step::match)
        return;
    lesson_->matchOver(green_.state().Total1, green_.state().Total2);
    show();
}

}  // namespace kestamo
