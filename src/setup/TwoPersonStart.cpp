/*
 * Draws a two-person match's rink, first bowler and jack distance in that fixed order. The rink
 * and first-bowler draws of 1 to 100 are mapped to four rinks and two players.
 */
#include "setup/TwoPersonStart.h"

#include "green/MatchState.h"

namespace kestamo::setup {

namespace {

constexpr int kJackTopLow = 1320;
constexpr int kJackTopSpan = 2780;

}  // namespace

int rinkOfDraw(int r) {
    // For example, a draw of 26 gives rink 2 and a draw of 76 gives rink 4.
    if (r <= 25) return 1;
    if (r <= 50) return 2;
    if (r <= 75) return 3;
    return 4;
}

int firstOfDraw(int r) { return r <= 50 ? 1 : 2; }

TwoPersonStart drawTwoPersonStart(Random& random) {
    TwoPersonStart start;
    start.rink = rinkOfDraw(random.draw(100, 1));
    start.jackLeft = green::jackHome(start.rink);
    start.first = firstOfDraw(random.draw(100, 1));
    start.jackTop = random.draw(kJackTopSpan, kJackTopLow);
    return start;
}

}  // namespace kestamo::setup
