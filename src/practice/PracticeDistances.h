#pragma once
// The practice round's distances written on the green beside each bowl at
// rest, the nearest in yellow; nothing while a bowl runs.
#include "green/GreenOverlay.h"

namespace kestamo {

class PracticeDistances : public GreenOverlay {
public:
    void paint(QPainter& p, const Green& green) const override;
};

}  // namespace kestamo
