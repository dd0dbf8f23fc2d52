/*
 * Turns the on-screen choices for NEW and LOAD into an action, and maps each action to the message
 * box it shows, or null when it shows none. The Exists callbacks are called only in the branches
 * whose outcome depends on them.
 */
#include "setup/StartRules.h"

namespace kestamo::setup {

NewAction newDecision(int play, bool shotsValid, const Exists& career)
{
    if (!shotsValid)
        return NewAction::RefuseShots;
    switch (play) {
    case 0: return NewAction::WatchSeason;
    // Only play 1 calls the career callback. Any play other than 0 or 1, negatives included, gives
    // a two-person match.
    case 1: return career() ? NewAction::ConfirmErase : NewAction::FreshCareer;
    default: return NewAction::TwoPersonMatch;
    }
}

LoadDecision loadDecision(int play, bool personsMatchOn, bool shotsValid, const Exists& position,
                          const Exists& career)
{
    // The running season is at stake before anything else is judged.
    if (play == 1 && personsMatchOn)
        return {LoadAction::ConfirmCancel, false};
    // Wrong mode is reported before the shots are checked. Only the three outcomes after the shots
    // check save the settings.
    if (play != 1)
        return {LoadAction::WrongMode, false};
    if (!shotsValid)
        return {LoadAction::RefuseShots, false};
    // A saved position wins over a career, so career() is not called when position() is true.
    if (position())
        return {LoadAction::RestorePosition, true};
    if (career())
        return {LoadAction::NextSeason, true};
    return {LoadAction::NoCareer, true};
}

const Box* messageOf(NewAction action)
{
    switch (action) {
    case NewAction::RefuseShots: return &kShotsRefused;
    case NewAction::ConfirmErase: return &kNewCareerQuestion;
    default: return nullptr;
    }
}

const Box* messageOf(LoadAction action)
{
    switch (action) {
    case LoadAction::ConfirmCancel: return &kLoadWhilePlayingQuestion;
    case LoadAction::WrongMode: return &kLoadWrongMode;
    case LoadAction::RefuseShots: return &kShotsRefused;
    case LoadAction::NoCareer: return &kNoCareer;
    default: return nullptr;
    }
}

}  // namespace kestamo::setup
