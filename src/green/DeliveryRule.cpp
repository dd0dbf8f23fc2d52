/*
 * Checks a delivery's meter reading and aim against what either player can send, and words a
 * refusal or the whole rule for display.
 */
#include "green/DeliveryRule.h"

namespace kestamo::green {

bool personAim(int aim)
{
    return aim != 0 && aim >= -kMaxPersonAim && aim <= kMaxPersonAim && aim % kAimStep == 0;
}

bool computerAim(int aim)
{
    return aim >= -kMaxComputerAim && aim <= kMaxComputerAim;
}

bool goodWeight(int weight)
{
    return weight >= kMinWeight && weight <= kMaxWeight;
}

bool goodAim(int aim)
{
    // Either test suffices, so an aim of 0 that personAim refuses still passes when it lies within
    // the computer's range.
    return personAim(aim) || computerAim(aim);
}

std::string deliveryRefusal(int weight, int aim)
{
    // The weight is checked first, so a delivery wrong in both gives only the meter reason.
    if (!goodWeight(weight))
        return "a meter reading of " + std::to_string(weight) + ", outside " + std::to_string(kMinWeight) + " to " +
               std::to_string(kMaxWeight);
    if (!goodAim(aim))
        return "an aim of " + std::to_string(aim) + " twips, which no player can set";
    return {};
}

std::string deliveryRuleWords()
{
    return "a meter reading from " + std::to_string(kMinWeight) + " to " + std::to_string(kMaxWeight) +
           " and an aim from " + std::to_string(-kMaxAim) + " to " + std::to_string(kMaxAim) +
           " twips (a person's aim is a multiple of " + std::to_string(kAimStep) + " from " +
           std::to_string(-kMaxPersonAim) + " to " + std::to_string(kMaxPersonAim) +
           ", never 0; the computer's any whole number)";
}

}  // namespace kestamo::green
