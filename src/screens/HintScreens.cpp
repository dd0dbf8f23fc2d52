/*
 * Holds each hint screen and the about box as constant tables of text lines, each with an x and y
 * in twips and a bold flag. screenLines copies the table for the requested view into a vector. For
 * the green's screen, it also writes the match's rink number into the line that names the rink.
 * Form7 prints these lines and also measures them to pick its font size.
 */
#include "screens/HintScreens.h"

#include <iterator>

namespace kestamo::hints {

namespace {

// Stands for the line that names the rink of the match.
constexpr const char* kRinkMark = "";

// welcome and styles of play
const Line kWelcome[] = {
    {kHintX, 250, "Welcome to Kestamo. You will notice a few of these screens around the green. Make"},
    {kHintX, 450, "sure that you take note of the information that they are giving to you,  as they help you"},
    {kHintX, 650, "to better understand how Kestamo works. Use Help above to turn back on all screens."},
    {kHintX, 950, "Kestamo 3.0 now offers 2 styles of gameplay. There is the Chess like strategy mode of"},
    {kHintX, 1150, "the previous versions,  as well as the introduction of normal bowl interaction. Driving is"},
    {kHintX, 1350, "allowed and although results can be attained, the effects are a little restricted. Options"},
    {kHintX, 1550, "offered by the previous versions are also included in this version.  The '0' player mode,"},
    {kHintX, 1750, "the '1' player mode, and the 2 player or Practice mode are still available."},
    {kHintX, 2050, "Enter into the Kestamo Club singles by clicking on File than either New or Load Game"},
    {kHintX, 2250, "in the top menu. Your History is also recorded. View HonorBoards by clicking History."},
};

// Game Setup
const Line kGameSetup[] = {
    {kHintX, 250, "Welcome to Kestamo. On the upcoming screen you will be able to start a New Career"},
    {kHintX, 450, "or Load an existing one. There are also various settings to choose from."},
    {kHintX, 750, "One of the things you must decide upon is the number of shots required to win a game."},
    {kHintX, 950, "This must be set between 1 to 25, but keep in mind that you may wish to watch / mark"},
    {kHintX, 1150, "games. Leaving a game in play would result in the Season being cancelled, and result"},
    {kHintX, 1350, "in 'Season Cancel!' on the HonorBoard after any previous Title winners, so set modest"},
    {kHintX, 1550, "number of shots unless you have time on your hands."},
    {kHintX, 1850, "Other settings: Bowl colors...choose both sides even in 1 Player mode. Your opponent"},
    {kHintX, 2050, "will be using this Color..Player Mode: Choose 0 for watching only, (HonorBoard/Career"},
    {kHintX, 2250, "not updated), Choose 1 for you to get involved, or Choose 2 for challenging a friend."},
};

// the tournament
const Line kTournament[] = {
    {kHintX, 250, "Welcome to Kestamo. On the upcoming screen you will see a group of players drawn"},
    {kHintX, 450, "to play off for the Title. Titles to strive for come in this order:Club, District, Group, State"},
    {kHintX, 650, "National, World..so long as you keep winning of course."},
    {kHintX, 950, "As you improve, and your skill progresses allowing you to maybe snare a Title or two in"},
    {kHintX, 1150, "a Season,  your opposition's skill also increases making your opponents harder to beat."},
    {kHintX, 1450, "There are four controls on the next screen which you will be using to navigate through"},
    {kHintX, 1650, "the rounds..Skip: skip any match but your own...Watch: same as Skip...Play: can only"},
    {kHintX, 1850, "play your own match...Quit: quit season or save season for later play. *By following the"},
    {kHintX, 2050, "Club Champion's progress to obtain a Season result, Season Cancel! will not appear in"},
    {kHintX, 2250, "History. Skip/Watch will work the same way. *Skip is a random result based on skill."},
};

// the green
const Line kGreen[] = {
    {kHintX, 250, "Welcome to Kestamo. Ok,you're finally here on the green, and the Green Director has"},
    {kHintX, 450, kRinkMark},
    {kHintX, 650, "this one is pretty good. It still has some imperfections in it where the bowl may hang, or"},
    {kHintX, 850, "draw a little more than you think, so it's up to you to get to know your green."},
    {kHintX, 1150, "The items down below show who is playing the match and their status.  Status ranges"},
    {kHintX, 1350, "from best to worst is, (AS, A3, A2, AL, BS, B3, B2, BL). AS being the A Grade Skipper,"},
    {kHintX, 1550, "and BL being the B Grade Leader. After the Club Title the other status ranks would be"},
    {kHintX, 1750, "DS, District rep. GP, Group rep. ST, State rep. NT, National rep."},
    {kHintX, 2050, "Play by using left/right keyboard for Line, and left click the Power Meter, or Return for"},
    {kHintX, 2250, "Length. *Bowls will appear to sit on one another, and the first there will likely hold shot."},
};

// These lines start at kAboutX, which is 1160 twips, to the right of the icon that Form7 shows
// from 360 to 900 twips. Only the first two lines are bold.
const Line kAboutBox[] = {
    {kAboutX, 300, "Kestamo", true},
    {kAboutX, 560, "Version 3.0", true},
    {kAboutX, 900, "App Description:  Take to the rinks in this Pc Lawn Bowls game, and strive"},
    {kAboutX, 1100, "to become the next World Champion, while keeping your wits about you as"},
    {kAboutX, 1300, "your opponents try to manoeuvre you into position to take the win."},
    {kAboutX, 1600, "Kestamo is free to play, but it may not be sold, and it may not be"},
    {kAboutX, 1800, "passed off, in whole or in part, as the work of anyone else."},
    {kAboutX, 2100, "Copyright (C) the Kestamo developers. All rights reserved."},
    {kAboutX, 2300, "Questions and bug reports: see the README that comes with it."},
};

// N is deduced from the array's type, so each table is copied whole without its length being
// written out.
template <std::size_t N>
std::vector<Line> all(const Line (&lines)[N]) {
    return {std::begin(lines), std::end(lines)};
}

}  // namespace

// Returns a new copy on every call, so the caller may change the lines without touching the
// tables.
std::vector<Line> screenLines(int view, int rink) {
    switch (view) {
    case 1:
        return all(kWelcome);
    case 2:
        return all(kGameSetup);
    case 3:
        return all(kTournament);
    case 4: {
        // The green's table is copied first and then edited in the copy, so the rink number never
        // changes the shared table.
        std::vector<Line> lines = all(kGreen);
        for (auto& line : lines) {
            // Each line with no text gets the rink sentence; rink 3, for example, gives "chosen
            // Rink 3 to play this match on. A bowling green is never 100% perfect, although".
            if (line.text.empty())
                line.text = "chosen Rink " + std::to_string(rink) +
                            " to play this match on. A bowling green is never 100% perfect, although";
        }
        return lines;
    }
    case kAbout:
        return all(kAboutBox);
    // View 0 and any number outside 1 to 5 give no lines, so Form7 paints only the background.
    default:
        return {};
    }
}

}  // namespace kestamo::hints
