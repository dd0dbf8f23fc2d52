#include "opponent/Form3.h"

#include "green/Green.h"
#include "opponent/MatchAim.h"
#include "platform/AnimatedPicture.h"

namespace kestamo {

Form3::Form3(Green& green, QWidget* parent) : QWidget(parent), green_(green)
{
    setObjectName(QStringLiteral("Form3"));
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    // Each stage runs right after the handler that started it, never inside it.
    for (QTimer* t : {&Timer1, &Timer2}) {
        t->setSingleShot(true);
        t->setInterval(0);
    }
    connect(&Timer1, &QTimer::timeout, this, &Form3::Timer1Tick);
    connect(&Timer2, &QTimer::timeout, this, &Form3::Timer2Tick);

    green_.onTimer1 = [this] { greenTimer1Tick(); };
    green_.onTimer3 = [this] { greenTimer3Tick(); };
    green_.onTimer4 = [this] { greenTimer4Tick(); };
}

// A new match or an emptied green (Lgth1 0 or 10 with Pass 10) drops a turn
// whose next stage was already queued.
bool Form3::turnUnderWay() const
{
    const green::MatchState& s = green_.state();
    return s.Pass == 2 && s.Lgth1 > 0 && s.Busy == 0 && s.rinkShown && !green_.running();
}

Form3::~Form3()
{
    green_.onTimer1 = nullptr;
    green_.onTimer3 = nullptr;
    green_.onTimer4 = nullptr;
}

void Form3::greenTimer1Tick()
{
    green::MatchState& s = green_.state();
    if (s.CpuTurn != 1)
        return;
    green::beginComputerTurn(s);
    green_.Timer1.stop();
    Timer1.start();
}

void Form3::Timer1Tick()
{
    Timer1.stop();
    if (!turnUnderWay())
        return;
    const green::MatchState& s = green_.state();
    opponent::ComputerAim stage;
    opponent::chooseShotType(stage, s.jack.top, opponent::shotSituation(s), green_.random());
    JT = stage.JT;
    Side = stage.Side;
    Pass3 = stage.Pass3;
    Timer2.start();
}

void Form3::Timer2Tick()
{
    Timer2.stop();
    if (!turnUnderWay())
        return;
    opponent::ComputerAim stage;
    stage.JT = JT;
    stage.Side = Side;
    stage.Pass3 = Pass3;
    const int extra = opponent::chooseOffset(stage, green_.random());
    Side = stage.Side;
    Pass3 = stage.Pass3;

    cpu.Side1 = stage.Side1;
    cpu.Side = Side;
    green_.state().Lgth1 += extra;
    green_.Timer3.start();
}

void Form3::greenTimer3Tick()
{
    green_.Timer3.stop();
    if (!turnUnderWay())
        return;
    green::MatchState& s = green_.state();
    opponent::chooseLine(cpu, opponent::lineSituation(s), green_.random());

    // The person in this match sees the computer's line; otherwise it stays straight.
    s.lineFarX = s.Play == 1 && s.AI1 == 8 ? cpu.CpuX1 : cpu.CpuX2;
    green::showBowlDue(s, cpu.CpuX1, true);
    green_.syncView();
    green_.Timer4.start();
}

void Form3::greenTimer4Tick()
{
    green::MatchState& s = green_.state();
    if (!turnUnderWay() || s.Rink < 1 || s.Rink > 4) {
        green_.Timer4.stop();
        return;
    }
    AnimatedPicture* meter = green_.Power[static_cast<std::size_t>(s.Rink - 1)];
    meter->setFrame(s.Lgth1 - 1);
    meter->setFrame(meter->frame() + 1);
    if (meter->frame() != s.Lgth1)
        return;
    const auto delivery = green::computerDelivery(s, cpu.CpuX1, cpu.CpuX2);
    green_.Timer4.stop();
    if (delivery)
        green_.startRun(*delivery);
}

}  // namespace kestamo
