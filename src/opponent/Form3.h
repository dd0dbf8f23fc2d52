#pragma once
// The hidden window that carries the computer's delivery on the green: its two
// timers choose the shot type and the aim offset, and it hooks the green's
// Timer1, Timer3 and Timer4, which start the turn, set the line and send the bowl.
#include <QTimer>
#include <QWidget>

#include "opponent/ComputerAim.h"

namespace kestamo {

class Green;

class Form3 : public QWidget {
    Q_OBJECT
public:
    // Hooks itself into the green's chain; the green must outlive it.
    explicit Form3(Green& green, QWidget* parent = nullptr);
    ~Form3() override;

    int JT = 0;     // jack top of the delivery being chosen
    int Side = 0;   // the shot type, then the aim offset
    int Pass3 = 0;  // 1 while no band row has been taken

    QTimer Timer1;  // stage 1: the shot type
    QTimer Timer2;  // stage 2: the aim offset and extra length

    // The green's working values of the computer's aim (JT, Side, Side1, Lin to
    // Lin3, CpuX1, CpuX2). Lin1 carries over from one delivery to the next.
    opponent::ComputerAim cpu;

    // Each tick is one step; tests may call them directly.
    void Timer1Tick();
    void Timer2Tick();
    // The green's ticks of the chain.
    void greenTimer1Tick();
    void greenTimer3Tick();
    void greenTimer4Tick();

private:
    bool turnUnderWay() const;

    Green& green_;
};

}  // namespace kestamo
