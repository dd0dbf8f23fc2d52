#pragma once
// What Game Setup's NEW and LOAD start, decided from the choices on screen,
// the season in the tournament window and which career files exist. The
// window asks, shows the messages and hands over; it decides nothing itself.
#include <functional>
#include <string_view>

#include "season/SeasonTables.h"

namespace kestamo::setup {

// A message box's text and title, as the season's messages are kept.
using Box = season::Message;

inline constexpr Box kShotsRefused{"Enter a value between 1 and 25", "Shots to win ..."};
inline constexpr Box kLoadWrongMode{"Load game in Player1 mode only", "Load game ..."};
inline constexpr Box kNoCareer{"No Career Data to Load!!", "Load"};
inline constexpr Box kNewCareerQuestion{"Starting a new game in Player1\n"
                                        "mode will Delete your previous\n"
                                        "Season and Career Data!!\n"
                                        "\n"
                                        "                  Proceed?",
                                        "New Game"};
inline constexpr Box kLoadWhilePlayingQuestion{"Loading a game in Player'1' mode\n"
                                               "while playing will Delete all of your\n"
                                               "previous Season Data!!\n"
                                               "\n"
                                               "                  Proceed?",
                                               "New Game"};
// Added under the reason a saved position was refused.
inline constexpr std::string_view kSetAsideOffer =
    "\n\nPress OK to set it aside as data001.bad and start the next season"
    " (its season is kept on the honour board as cancelled),\n"
    "or Cancel to leave every file as it is.";

// Asked only when the answer matters, so a mode that must not look at the
// career files never does.
using Exists = std::function<bool()>;

enum class NewAction {
    RefuseShots,     // kShotsRefused; nothing saved
    WatchSeason,     // a new season with nobody playing
    ConfirmErase,    // kNewCareerQuestion, deferred past the press
    FreshCareer,     // no career yet: a new season with the person
    TwoPersonMatch,  // straight onto the green
};

// Every action but RefuseShots saves the settings and checks hint 3 first.
NewAction newDecision(int play, bool shotsValid, const Exists& career);

enum class LoadAction {
    ConfirmCancel,    // kLoadWhilePlayingQuestion, deferred past the press
    WrongMode,        // kLoadWrongMode
    RefuseShots,      // kShotsRefused
    RestorePosition,  // read the saved position
    NextSeason,       // the next season of the saved career
    NoCareer,         // kNoCareer
};

struct LoadDecision {
    LoadAction action;
    bool saveSettings;  // before anything is read
};

// `personsMatchOn`: one of the person's season matches is on the green.
LoadDecision loadDecision(int play, bool personsMatchOn, bool shotsValid, const Exists& position,
                          const Exists& career);

// The message a decision shows, if any.
const Box* messageOf(NewAction action);
const Box* messageOf(LoadAction action);

}  // namespace kestamo::setup
