/*
 * Spreads the stages of one ComputerTurn across five single-shot timer ticks. The green's Timer1
 * begins the turn, this window's Timer1 and Timer2 choose the shot type and the offset, and the
 * green's Timer3 and Timer4 set the line and send the bowl. Each tick after the first stops its
 * own timer and runs its stage through runStage. It starts the next timer only when the stage ran,
 * so a tick that finds the turn gone, or another stage due, ends the chain.
 */
#include "opponent/Form3.h"

#include "green/Green.h"
#include "platform/AnimatedPicture.h"
#include "platform/Timings.h"

namespace kestamo {

Form3::Form3(Green& green, QWidget* parent) : QWidget(parent), cpu(turn.aim()), green_(green)
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    // Each stage runs right after the handler that started it, never inside it.
    for (QTimer* t : {&Timer1, &Timer2}) {
        t->setSingleShot(true);
        t->setInterval(timings::kNextStepMs);
    }
    connect(&Timer1, &QTimer::timeout, this, &Form3::Timer1Tick);
    connect(&Timer2, &QTimer::timeout, this, &Form3::Timer2Tick);

    // The green calls these hooks from its own timers; the destructor clears them so the green
    // cannot call into a destroyed window.
    green_.onTimer1 = [this] { greenTimer1Tick(); };
    green_.onTimer3 = [this] { greenTimer3Tick(); };
    green_.onTimer4 = [this] { greenTimer4Tick(); };
}

Form3::~Form3()
{
    green_.onTimer1 = nullptr;
    green_.onTimer3 = nullptr;
    green_.onTimer4 = nullptr;
}

// A new match or an emptied green (Lgth1 0 or 10 with Pass 10) drops a turn
// whose next stage was already queued.
bool Form3::turnUnderWay() const
{
    const green::MatchState& s = green_.state();
    return s.Pass == 2 && s.Lgth1 > 0 && s.Busy == 0 && s.rinkShown && !green_.running();
}

bool Form3::runStage(opponent::TurnStage stage, opponent::TurnStep& out)
{
    // A tick that comes too late resets the turn to Begin, so the next green Timer1 starts a clean
    // turn.
    if (!turnUnderWay() || turn.due() != stage) {
        turn.drop();
        return false;
    }
    out = turn.step(green_.state(), green_.random());
    return true;
}

void Form3::greenTimer1Tick()
{
    green::MatchState& s = green_.state();
    if (s.CpuTurn != 1)
        return;
    // Dropping first makes this step always run Begin, even when an earlier turn was left partway
    // through.
    turn.drop();
    turn.step(s, green_.random());
    green_.Timer1.stop();
    Timer1.start();
}

void Form3::Timer1Tick()
{
    Timer1.stop();
    opponent::TurnStep step;
    if (!runStage(opponent::TurnStage::ShotType, step))
        return;
    JT = cpu.JT;
    Side = cpu.Side;
    Pass3 = cpu.Pass3;
    Timer2.start();
}

void Form3::Timer2Tick()
{
    Timer2.stop();
    opponent::TurnStep step;
    if (!runStage(opponent::TurnStage::Offset, step))
        return;
    Side = cpu.Side;
    Pass3 = cpu.Pass3;
    green_.Timer3.start();
}

void Form3::greenTimer3Tick()
{
    green_.Timer3.stop();
    opponent::TurnStep step;
    if (!runStage(opponent::TurnStage::Line, step))
        return;
    green_.syncView();
    green_.Timer4.start();
}

void Form3::greenTimer4Tick()
{
    green_.Timer4.stop();
    const int rink = green_.state().Rink;
    opponent::TurnStep step;
    // Rink selects one of four meters in Power, counted from 0, so rink 3 sets Power[2]. Outside 1
    // to 4 the Meter stage is not run and stays due.
    if (rink < 1 || rink > 4 || !runStage(opponent::TurnStage::Meter, step))
        return;
    green_.Power[static_cast<std::size_t>(rink - 1)]->setFrame(step.meterFrame);
    if (step.delivered)
        green_.startRun(step.delivery, cpu.CpuX1 - cpu.CpuX2);
}

}  // namespace kestamo
