#pragma once
// How far a bowl lies from the jack in metres, on one fixed scale: practice
// writes it beside its bowls and the head up close under its picture.
#include <optional>
#include <string>

#include "green/BowlRun.h"
#include "green/MatchState.h"

namespace kestamo::green {

// From the mat's front edge to the far ditch is 36 m.
inline constexpr double kRunMetres = 36.0;
inline constexpr int kMatFrontTop = kLineNearY - 10;
inline constexpr int kRunTwips = kMatFrontTop - kDitchTop;
double metresOfTwips(double twips);

// Centre to centre, as the count measures it; nothing for a bowl that is not
// on the green (waiting, or taken out of play).
std::optional<double> metresFromJack(const MatchState& s, BowlBox box);

// "1 m 07 cm"; under a metre "45 cm".
std::string metresText(double metres);

// The box of side 1 or 2's bowl nearest the jack, or of any side's with
// side 0; nothing while no such bowl is on the green. Equal distances go to
// the earlier box.
std::optional<BowlBox> nearestBowl(const MatchState& s, int side = 0);

}  // namespace kestamo::green
