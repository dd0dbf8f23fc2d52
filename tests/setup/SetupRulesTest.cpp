/*
 * GoogleTest checks on the setup rules, run without any window. They cover the shots-to-win text
 * check, the colour name and code table, and the decision functions for the NEW and LOAD presses.
 * The decisions receive callbacks that count their calls, so the tests prove which career files a
 * press consults as well as the action it chooses.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/Random.h"
#include "setup/Choices.h"
#include "setup/StartRules.h"

namespace kestamo::setup {
namespace {

// Adds cases the window test cannot type easily: a trailing space, empty text, "+5" and "2a".
TEST(ShotsToWin, JudgesTheBoxText) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"1", true},    {"9", true},    {"10", true},  {"19", true},   {"20", true},  {"25", true},
        {"0", false},   {"00", false},  {"05", false}, {"26", false},  {"30", false}, {"99", false},
        {"100", false}, {"1-25", false}, {"3a", false}, {"a", false},  {"-5", false}, {" 5", false},
        {"5 ", false},  {"", false},    {"2a", false}, {"+5", false},
    };
    for (const auto& c : cases) EXPECT_EQ(shotsToWinValid(c.text), c.valid) << '"' << c.text << '"';
}

TEST(ShotsToWin, EveryNumberFromOneToTwentyFiveAndNoOther) {
    // Every integer 0..120 written as plain digits is accepted exactly when it lies in 1..25.
    for (int n = 0; n <= 120; ++n) {
        EXPECT_EQ(shotsToWinValid(std::to_string(n)), n >= 1 && n <= 25) << n;
    }
}

TEST(Colours, NamesAndCodesMatch) {
    const std::array<const char*, 8> names{"Black", "DBlue", "LBlue", "Red", "Maroon", "Aqua", "Orange", "Green"};
    // Codes 1..8 map both ways. Codes outside that range have no name, and name matching is exact,
    // so case or a trailing space makes the name unknown.
    for (int code = 1; code <= 8; ++code) {
        EXPECT_STREQ(colourName(code), names[code - 1]);
        EXPECT_EQ(colourCode(names[code - 1]), code);
    }
    EXPECT_EQ(colourName(0), nullptr);
    EXPECT_EQ(colourName(9), nullptr);
    for (const char* unknown : {"Brown", "black", "", "Black "}) EXPECT_FALSE(colourCode(unknown)) << unknown;
}

}  // namespace
}  // namespace kestamo::setup

namespace kestamo::setup {
namespace {

// A career file looked at only when the answer matters: NEW with nobody
// playing or with two people never asks, LOAD asks only in one-player mode.
struct Asked {
    bool exists;
    // Bumped on every call, so a test can tell whether the rule asked at all.
    int* count;
    bool operator()() const {
        ++*count;
        return exists;
    }
};

// Play 0 always watches the season and Play 2 always starts a two-person match, neither looking at
// the career. Play 1 confirms only when a career exists. Invalid shots are refused before anything
// is consulted.
TEST(StartRules, NewPress) {
    struct Case {
        int play;
        bool shotsValid;
        bool career;
        NewAction action;
        bool careerLookedAt;
    };
    const Case cases[] = {
        {0, true, true, NewAction::WatchSeason, false},
        {0, true, false, NewAction::WatchSeason, false},
        {1, true, true, NewAction::ConfirmErase, true},
        {1, true, false, NewAction::FreshCareer, true},
        {2, true, true, NewAction::TwoPersonMatch, false},
        {0, false, true, NewAction::RefuseShots, false},
        {1, false, true, NewAction::RefuseShots, false},
        {2, false, false, NewAction::RefuseShots, false},
    };
    for (const auto& c : cases) {
        int looks = 0;
        EXPECT_EQ(newDecision(c.play, c.shotsValid, Asked{c.career, &looks}), c.action)
            << "play " << c.play << " shots " << c.shotsValid << " career " << c.career;
        EXPECT_EQ(looks > 0, c.careerLookedAt) << "play " << c.play;
    }
    // Messages are compared by address, so each action must return the shared constant itself.
    EXPECT_EQ(messageOf(NewAction::RefuseShots), &kShotsRefused);
    EXPECT_EQ(messageOf(NewAction::ConfirmErase), &kNewCareerQuestion);
    EXPECT_EQ(messageOf(NewAction::FreshCareer), nullptr);
}

// Checks run in this order: a one-player match in progress asks to cancel, even with bad shots,
// and then any mode other than one player is refused. After that bad shots are refused, and then a
// position, a record or nothing decides the load. Settings are saved only in the last four
// outcomes.
TEST(StartRules, LoadPress) {
    struct Case {
        const char* what;
        int play;
        bool matchOn;
        bool shotsValid;
        bool position;
        bool career;
        LoadAction action;
        bool saveSettings;
        const Box* message;
    };
    const Case cases[] = {
        {"the person's match on", 1, true, true, true, true, LoadAction::ConfirmCancel, false,
         &kLoadWhilePlayingQuestion},
        {"match on, shots box invalid", 1, true, false, false, false, LoadAction::ConfirmCancel, false,
         &kLoadWhilePlayingQuestion},
        {"nobody plays", 0, false, true, true, true, LoadAction::WrongMode, false, &kLoadWrongMode},
        {"two people, match on", 2, true, true, true, true, LoadAction::WrongMode, false, &kLoadWrongMode},
        {"two people, shots invalid", 2, false, false, true, true, LoadAction::WrongMode, false, &kLoadWrongMode},
        {"shots invalid", 1, false, false, true, true, LoadAction::RefuseShots, false, &kShotsRefused},
        {"a saved position", 1, false, true, true, true, LoadAction::RestorePosition, true, nullptr},
        {"a position without a record", 1, false, true, true, false, LoadAction::RestorePosition, true, nullptr},
        {"only the record", 1, false, true, false, true, LoadAction::NextSeason, true, nullptr},
        {"no career", 1, false, true, false, false, LoadAction::NoCareer, true, &kNoCareer},
    };
    for (const auto& c : cases) {
        int positionLooks = 0, careerLooks = 0;
        const LoadDecision d = loadDecision(c.play, c.matchOn, c.shotsValid, Asked{c.position, &positionLooks},
                                            Asked{c.career, &careerLooks});
        EXPECT_EQ(d.action, c.action) << c.what;
        EXPECT_EQ(d.saveSettings, c.saveSettings) << c.what;
        EXPECT_EQ(messageOf(d.action), c.message) << c.what;
        // Files are looked at only once the press is known to load.
        const bool loads = c.play == 1 && !c.matchOn && c.shotsValid;
        EXPECT_EQ(positionLooks > 0, loads) << c.what;
        // The career is asked about only when no position exists; in "a saved position" it is
        // never consulted.
        EXPECT_EQ(careerLooks > 0, loads && !c.position) << c.what;
    }
}

}  // namespace
}  // namespace kestamo::setup
