// Game Setup's two buttons: NEW (a two-person match, or a new season after
// the new-career confirmation) and LOAD (a saved position, the next season, or
// a new one after the load-while-playing confirmation), and the hand-over to
// the tournament window.
#include "green/Green.h"
#include "green/MatchDraws.h"
#include "platform/MessageBox.h"
#include "screens/Form7.h"
#include "season/Form4.h"
#include "season/SeasonTables.h"
#include "setup/Form2.h"
#include "startup/AppData.h"
#include "startup/Form1.h"
#include "startup/Windows.h"
#include "store/Career.h"

namespace kestamo {

namespace {

// The two people are shown as entrants 1 and 2 of the field.
constexpr int kPersonCode1 = 1;
constexpr int kPersonCode2 = 2;

Green* theGreen()
{
    return windows().form1 ? windows().form1->green() : nullptr;
}

}  // namespace

void Form2::newPress()
{
    shotsToWinCheck();
    if (Pass0 == 0) {
        MessageBox::show(this, QStringLiteral("Shots to win ..."), QStringLiteral("Enter a value between 1 and 25"));
        return;
    }
    // A settings file that cannot be written has been reported; the game
    // itself can still be played with the choices on screen.
    setupSave();
    tournamentHintCheck();
    Form4* form4 = windows().form4;
    if (Play == 0 && form4) {
        form4->Teama = season::kNewSeasonMark;
        tournamentHandOver();
    } else if (Play == 1 && form4) {
        bool career = false;
        withData(this, [&career] { career = dataStore().exists(store::kSeason); });
        if (career) {
            Timer1.start();
            return;
        }
        for (int i = 0; i < season::kEntries; ++i)
            form4->state.tokens[i] = static_cast<std::int16_t>(season::kNewSeasonTokens[i]);
        tournamentHandOver();
    } else if (Play == 2) {
        twoPersonStart();
    }
}

void Form2::newCareerConfirmation()
{
    Timer1.stop();
    const BoxAnswer answer = MessageBox::show(this, QStringLiteral("New Game"),
                                              QStringLiteral("Starting a new game in Player1\n"
                                                             "mode will Delete your previous\n"
                                                             "Season and Career Data!!\n"
                                                             "\n"
                                                             "                  Proceed?"),
                                              BoxButtons::OkCancel);
    if (answer != BoxAnswer::Ok)
        return;
    withData(this, [] { store::careerErase(dataStore()); });
    if (Form4* form4 = windows().form4)
        form4->Teama = season::kNewSeasonMark;
    clearGreen();
    tournamentHandOver();
}

void Form2::loadPress()
{
    shotsToWinCheck();
    tournamentHintCheck();
    Form4* form4 = windows().form4;
    if (!form4)
        return;
    if (Play == 1 && form4->Ply == 1) {
        Pass0 = 2;
        Timer2.start();
        return;
    }
    if (Play != 1) {
        MessageBox::show(this, QStringLiteral("Load game ..."), QStringLiteral("Load game in Player1 mode only"));
        return;
    }
    if (Pass0 == 0) {
        MessageBox::show(this, QStringLiteral("Shots to win ..."), QStringLiteral("Enter a value between 1 and 25"));
        return;
    }
    setupSave();
    bool position = false, career = false;
    withData(this, [&] {
        position = dataStore().exists(store::kPosition);
        career = dataStore().exists(store::kSeason);
    });
    if (position) {
        store::PositionLoad loaded;
        if (!withData(this, [&loaded] { loaded = store::positionLoad(dataStore()); }))
            return;
        // A damaged file is refused whole and left for the player to look at;
        // nothing of it reaches the draw.
        if (!loaded.position) {
            MessageBox::show(this, QStringLiteral("Load"), QString::fromStdString(loaded.error));
            return;
        }
        const store::SeasonPosition& p = *loaded.position;
        form4->Q = 3;
        Game2 = p.game;
        season::TournamentState& t = form4->state;
        for (int i = 0; i < season::kEntries; ++i) {
            t.labels[i] = p.labels[i];
            t.codes[i] = static_cast<std::int16_t>(p.teams[i]);
            t.tokens[i] = static_cast<std::int16_t>(p.tokens[i]);
        }
        for (int i = 0; i < season::kSlots; ++i)
            t.bracket[i] = static_cast<std::int16_t>(p.bracket[i]);
        tournamentHandOver();
    } else if (career) {
        form4->Teama = season::kNewSeasonMark;
        tournamentHandOver();
    } else {
        MessageBox::show(this, QStringLiteral("Load"), QStringLiteral("No Career Data to Load!!"));
    }
}

void Form2::loadWhilePlayingConfirmation()
{
    Timer2.stop();
    const BoxAnswer answer = MessageBox::show(this, QStringLiteral("New Game"),
                                              QStringLiteral("Loading a game in Player'1' mode\n"
                                                             "while playing will Delete all of your\n"
                                                             "previous Season Data!!\n"
                                                             "\n"
                                                             "                  Proceed?"),
                                              BoxButtons::OkCancel);
    if (answer != BoxAnswer::Ok)
        return;
    withData(this, [] {
        store::positionSpend(dataStore());
        store::seasonCancel(dataStore());
    });
    if (Form4* form4 = windows().form4)
        form4->Teama = season::kNewSeasonMark;
    clearGreen();
    tournamentHandOver();
}

void Form2::tournamentHandOver()
{
    Form7* form7 = windows().form7;
    if (form7 && form7->View == 3)
        form7->exec();
    if (Form4* form4 = windows().form4)
        form4->exec();
    hide();
}

void Form2::twoPersonStart()
{
    Green* g = theGreen();
    if (!g)
        return;
    const green::MatchStart start = green::drawMatchStart(g->random());
    Jackz = start.jackTop;
    if (Form4* form4 = windows().form4) {
        form4->Rink = start.rink;
        form4->Jack = start.jackLeft;
    }
    passSettingsToGreen();
    g->prepareMatch(start.rink, start.jackLeft, start.first, start.jackTop, kPersonCode1, kPersonCode2);
    g->dressFigure(1, QStringLiteral("AniGIF1"), QStringLiteral("AS"));
    g->dressFigure(2, QStringLiteral("AniGIF2"), QStringLiteral("A3"));
    Form7* form7 = windows().form7;
    if (form7 && form7->View == 3)
        form7->exec();
    hide();
    // The green begins the match when its window is active again.
    if (Form1* main = windows().form1)
        main->showAgain();
}

void Form2::clearGreen()
{
    if (Green* g = theGreen())
        g->clearGreen();
}

}  // namespace kestamo
