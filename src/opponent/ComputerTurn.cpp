/*
 * Runs one computer delivery one stage per call to step, keeping between calls the stage due, the
 * aim values, the shot type and the length. Each call reads and writes the shared match state and
 * reports the stage it ran. Only the Meter stage can report a bowl delivered or a turn stuck, and
 * it sets the next stage back to Begin whatever the outcome.
 */
#include "opponent/ComputerTurn.h"

#include "green/Match.h"
#include "opponent/MatchAim.h"

namespace kestamo::opponent {

TurnStep ComputerTurn::step(green::MatchState& s, Random& rng)
{
    TurnStep out;
    out.ran = due_;
    switch (due_) {
    case TurnStage::Begin:
        green::beginComputerTurn(s);
        due_ = TurnStage::ShotType;
        break;
    case TurnStage::ShotType:
        chooseShotType(aim_, s.jack.top, shotSituation(s), rng);
        shotType_ = aim_.Side;
        due_ = TurnStage::Offset;
        break;
    case TurnStage::Offset:
        // The extra length chosen here is added to Lgth1, which the Meter stage then checks and
        // records as the length.
        s.Lgth1 += chooseOffset(aim_, rng);
        due_ = TurnStage::Line;
        break;
    case TurnStage::Line:
        chooseLine(aim_, lineSituation(s), rng);
        // Only a person in the match is shown the computer's line.
        s.lineFarX = green::personTakesPart(s) ? aim_.CpuX1 : aim_.CpuX2;
        green::showBowlDue(s, aim_.CpuX1, true);
        due_ = TurnStage::Meter;
        break;
    case TurnStage::Meter: {
        due_ = TurnStage::Begin;
        length_ = s.Lgth1;
        out.meterFrame = meterAfterComputerSet(s.Lgth1);
        // Lengths 1 to 50 come back unchanged. A length of 0 comes back as 1 and a length of 60 as
        // 50, so the turn is given up and Lgth1 is cleared.
        if (out.meterFrame != s.Lgth1) {
            s.Lgth1 = 0;
            out.stuck = true;
            break;
        }
        const auto d = green::computerDelivery(s, aim_.CpuX1, aim_.CpuX2);
        if (!d) {
            out.stuck = true;
            break;
        }
        out.delivered = true;
        out.delivery = *d;
        break;
    }
    }
    return out;
}

}  // namespace kestamo::opponent
