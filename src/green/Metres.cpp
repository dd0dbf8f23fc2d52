/*
 * Converts twips to metres by scaling against the run from the mat's front edge to the ditch,
 * measures a bowl's distance from the jack centre to centre, writes it as text, and scans every
 * box in play for the bowl nearest the jack.
 */
#include "green/Metres.h"

#include <cmath>

#include "green/Match.h"

namespace kestamo::green {

double metresOfTwips(double twips)
{
    return twips * kRunMetres / kRunTwips;
}

std::optional<double> metresFromJack(const MatchState& s, BowlBox box)
{
    const Piece& b = s.bowl(box);
    // A hidden bowl, or one whose top is still in the waiting row, has no distance.
    if (!b.visible || b.top >= kWaitingTop)
        return std::nullopt;
    const double dx = b.left + kBowlWidth / 2.0 - (s.jack.left + kJackSize / 2.0);
    const double dy = b.top + kBowlHeight / 2.0 - (s.jack.top + kJackSize / 2.0);
    return metresOfTwips(std::sqrt(dx * dx + dy * dy));
}

std::string metresText(double metres)
{
    const long centimetres = std::lround(metres * 100.0);
    const long m = centimetres / 100;
    const long cm = centimetres % 100;
    std::string text;
    if (m > 0) {
        text = std::to_string(m) + " m ";
        // Centimetres are padded to two digits only after a metre count: 107 cm gives "1 m 07 cm",
        // while 45 cm stays "45 cm".
        if (cm < 10)
            text += '0';
    }
    return text + std::to_string(cm) + " cm";
}

std::optional<BowlBox> nearestBowl(const MatchState& s, int side)
{
    std::optional<BowlBox> best;
    double bestMetres = 0;
    for (int i = 0; i < kMaxBowls; ++i) {
        const auto box = static_cast<BowlBox>(i);
        if (!boxInPlay(s.format, box) || (side != 0 && playerOfBox(box) != side))
            continue;
        const auto m = metresFromJack(s, box);
        // The strict less-than keeps the earlier box when two bowls lie equally near.
        if (m && (!best || *m < bestMetres)) {
            best = box;
            bestMetres = *m;
        }
    }
    return best;
}

}  // namespace kestamo::green
