#pragma once
// The hidden window that carries the computer's delivery on the green: its two
// timers run the shot-type and offset stages, and it hooks the green's Timer1,
// Timer3 and Timer4, which begin the turn, set the line and send the bowl. Each
// tick runs the next stage of the one computer turn (opponent::ComputerTurn).
#include <QTimer>
#include <QWidget>

#include "opponent/ComputerTurn.h"

namespace kestamo {

class Green;

class Form3 : public QWidget {
    Q_OBJECT
public:
    // Hooks itself into the green's chain and unhooks on destruction, so the
    // green must outlive it.
    explicit Form3(Green& green, QWidget* parent = nullptr);
    ~Form3() override;

    // What the first two stages chose, as the window's own members.
    int JT = 0;     // jack top of the delivery being chosen
    int Side = 0;   // the shot type, then the aim offset
    int Pass3 = 0;  // 1 while no band row has been taken

    QTimer Timer1;  // stage 1: the shot type
    QTimer Timer2;  // stage 2: the aim offset and extra length

    // The turn and its working values (JT, Side, Side1, Lin to Lin3, CpuX1,
    // CpuX2); Lin1 carries over from one delivery to the next.
    opponent::ComputerTurn turn;
    const opponent::ComputerAim& cpu;

    // Each tick is one step; tests may call them directly.
    void Timer1Tick();
    void Timer2Tick();
    // The green's ticks of the chain.
    void greenTimer1Tick();
    void greenTimer3Tick();
    void greenTimer4Tick();

private:
    bool turnUnderWay() const;
    // Runs the stage due if it is `stage`; false when the turn was dropped.
    bool runStage(opponent::TurnStage stage, opponent::TurnStep& out);

    Green& green_;
};

}  // namespace kestamo
