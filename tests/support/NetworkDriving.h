#pragma once
// A person's bowl in a network match, with the keys a person uses.
#include <QTest>
#include <algorithm>

#include "green/Green.h"
#include "net/window/NetworkMatch.h"
#include "platform/AnimatedPicture.h"
#include "Driving.h"

namespace kestamo::testing {

// Whenever the match waits for it: a step of aim, Return to start the
// meter, Return again at the jack's length. Keys go to `keys` (the green,
// or the main window that hands them on).
inline void bowlWhenDue(net::NetworkMatch& match, Green& green, QWidget* keys, int& turn)
{
    if (!match.personDue())
        return;
    const green::MatchState& s = green.state();
    QTest::keyClick(keys, ++turn % 2 ? Qt::Key_Right : Qt::Key_Left);
    QTest::keyClick(keys, Qt::Key_Return);
    green.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(std::clamp(weightForTheJack(s), 1, 50));
    QTest::keyClick(keys, Qt::Key_Return);
}

}  // namespace kestamo::testing
