#pragma once
// A mode's own drawing on the green (distances, marks, hints), installed with
// Green::setOverlay so that the green need not know the mode.
class QPainter;

namespace kestamo {

class Green;

class GreenOverlay {
public:
    virtual ~GreenOverlay() = default;
    // Called from the green's paintEvent, in the green's pixels, after the
    // turf, the aim lines and the paths; the pieces and controls lie over it.
    virtual void paint(QPainter& p, const Green& green) const = 0;
};

}  // namespace kestamo
