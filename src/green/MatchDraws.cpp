/*
 * Turns three uniform draws into a match's opening: the rink by quarters of 1 to 100, the first
 * bowler by halves, then the first end's jack top.
 */
#include "green/MatchDraws.h"

#include "green/MatchState.h"

namespace kestamo::green {

int rinkOfDraw(int r)
{
    // For example, r = 26 passes the first quarter and gives rink 2; r = 76 gives rink 4.
    if (r <= 25) return 1;
    if (r <= 50) return 2;
    if (r <= 75) return 3;
    return 4;
}

int firstOfDraw(int r) { return r <= 50 ? 1 : 2; }

MatchStart drawMatchStart(Random& random)
{
    MatchStart start;
    start.rink = rinkOfDraw(random.draw(100, 1));
    start.jackLeft = jackHome(start.rink);
    start.first = firstOfDraw(random.draw(100, 1));
    start.jackTop = random.draw(kStartJackSpan, kStartJackLow);
    return start;
}

int drawEndJack(Random& random)
{
    return random.draw(kEndJackSpan, kStartJackLow);
}

}  // namespace kestamo::green
