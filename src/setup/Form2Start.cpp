// Game Setup's two buttons: NEW (a two-person match, or a new season after
// the new-career confirmation) and LOAD (a saved position, the next season, or
// a new one after the load-while-playing confirmation), and the hand-over to
// the tournament window.
#include "green/Green.h"
#include "green/MatchDraws.h"
#include "platform/MessageBox.h"
#include "platform/Shell.h"
#include "platform/Windows.h"
#include "season/CareerFiles.h"
#include "season/Form4.h"
#include "season/SeasonRules.h"
#include "season/SeasonTables.h"
#include "setup/StartRules.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "store/Career.h"
#include "store/Settings.h"

#include <string>
#include <utility>

namespace kestamo {

namespace {

// The two people of a two-person match stand as entrants 1 and 2 of the
// field, dressed as those entrants are.
constexpr int kSide1Entrant = 1;
constexpr int kSide2Entrant = 2;
constexpr int kTwoPeople = 2;

Green* theGreen()
{
    Shell* shell = windows().shell;
    return shell ? shell->green() : nullptr;
}

void say(QWidget* owner, const setup::Box& box)
{
    MessageBox::show(owner, QString::fromUtf8(box.title.data(), static_cast<int>(box.title.size())),
                     QString::fromUtf8(box.text.data(), static_cast<int>(box.text.size())));
}

BoxAnswer ask(QWidget* owner, const setup::Box& box)
{
    return MessageBox::show(owner, QString::fromUtf8(box.title.data(), static_cast<int>(box.title.size())),
                            QString::fromUtf8(box.text.data(), static_cast<int>(box.text.size())),
                            BoxButtons::OkCancel);
}

// Whether a career file exists; a folder that cannot be looked at has none.
bool fileExists(QWidget* owner, const char* rel)
{
    bool found = false;
    withData(owner, [&found, rel] { found = dataStore().exists(rel); });
    return found;
}

}  // namespace

void Form2::newPress()
{
    Form4* form4 = windows().form4;
    shotsToWinCheck();
    const setup::NewAction action =
        setup::newDecision(Play, Pass0 != 0, [this] { return fileExists(this, store::kSeason); });
    if (action == setup::NewAction::RefuseShots) {
        say(this, *setup::messageOf(action));
        return;
    }
    // A settings file that cannot be written has been reported; the game
    // itself can still be played with the choices on screen.
    setupSave();
    tournamentHintCheck();
    switch (action) {
    case setup::NewAction::WatchSeason:
        if (form4) {
            form4->Teama = season::kNewSeasonMark;
            handOverSeason(0);
        }
        break;
    case setup::NewAction::ConfirmErase:
        Timer1.start();
        break;
    case setup::NewAction::FreshCareer:
        if (form4) {
            season::newSeasonPlaceholders(form4->state);
            handOverSeason(1);
        }
        break;
    case setup::NewAction::TwoPersonMatch:
        twoPersonStart();
        break;
    case setup::NewAction::RefuseShots:
        break;
    }
}

void Form2::newCareerConfirmation()
{
    Timer1.stop();
    if (ask(this, setup::kNewCareerQuestion) != BoxAnswer::Ok)
        return;
    // A career that could not be erased must not be played over.
    if (!withData(this, [] { store::careerErase(dataStore()); }))
        return;
    if (Form4* form4 = windows().form4)
        form4->Teama = season::kNewSeasonMark;
    handOverSeason(1);
}

void Form2::loadPress()
{
    shotsToWinCheck();
    tournamentHintCheck();
    Form4* form4 = windows().form4;
    if (!form4)
        return;
    const setup::LoadDecision d = setup::loadDecision(
        Play, form4->personsMatchOn(), Pass0 != 0, [this] { return fileExists(this, store::kPosition); },
        [this] { return fileExists(this, store::kSeason); });
    if (d.action == setup::LoadAction::ConfirmCancel) {
        Pass0 = 2;
        Timer2.start();
        return;
    }
    if (d.saveSettings)
        setupSave();
    if (const setup::Box* message = setup::messageOf(d.action)) {
        say(this, *message);
        return;
    }
    if (d.action == setup::LoadAction::RestorePosition) {
        restorePosition();
    } else {
        form4->Teama = season::kNewSeasonMark;
        handOverSeason(1);
    }
}

void Form2::restorePosition()
{
    Form4* form4 = windows().form4;
    season::PositionLoad loaded;
    if (!withData(this, [&loaded] { loaded = season::positionLoad(dataStore()); }))
        return;
    // A damaged file is refused whole; nothing of it reaches the draw.
    if (!loaded.position) {
        offerSetAside(loaded.error);
        return;
    }
    const store::SeasonPosition& p = *loaded.position;
    clearGreen();
    form4->startSeasonFor(1, green::formatOfIndex(gameFormat()), p.game);
    form4->Q = 3;
    season::restoreDraw(form4->state, p);
    tournamentHandOver();
}

void Form2::offerSetAside(const std::string& reason)
{
    const std::string text = reason + std::string(setup::kSetAsideOffer);
    const BoxAnswer answer = MessageBox::show(this, QStringLiteral("Load"), QString::fromStdString(text),
                                              BoxButtons::OkCancel);
    if (answer != BoxAnswer::Ok)
        return;
    // Its season is cancelled as Delete would, so its titles stay on the board.
    if (!withData(this, [] {
            store::DataStore& ds = dataStore();
            store::positionSetAside(ds);
            season::seasonCancel(ds);
        }))
        return;
    if (Form4* form4 = windows().form4)
        form4->Teama = season::kNewSeasonMark;
    handOverSeason(1);
}

void Form2::loadWhilePlayingConfirmation()
{
    Timer2.stop();
    if (ask(this, setup::kLoadWhilePlayingQuestion) != BoxAnswer::Ok)
        return;
    // A season that could not be cancelled goes on rather than being lost.
    if (!withData(this, [] { season::cancelRunningSeason(dataStore()); }))
        return;
    if (Form4* form4 = windows().form4)
        form4->Teama = season::kNewSeasonMark;
    handOverSeason(1);
}

void Form2::handOverSeason(int people)
{
    // Whatever was on the green belongs to another game; it must not bowl on
    // under the new draw or hand its result to it.
    clearGreen();
    if (Form4* form4 = windows().form4)
        form4->startSeasonFor(people, green::formatOfIndex(gameFormat()));
    tournamentHandOver();
}

void Form2::tournamentHintCheck()
{
    bool due = false;
    withData(this, [&due] { due = store::hintDue(dataStore(), 3); });
    tournamentHintDue_ = due;
}

void Form2::tournamentHint()
{
    if (!tournamentHintDue_)
        return;
    // Shown once; the next press looks at the hint list again.
    tournamentHintDue_ = false;
    if (Shell* shell = windows().shell)
        shell->showHint(3);
}

void Form2::tournamentHandOver()
{
    tournamentHint();
    if (Form4* form4 = windows().form4) {
        showFormatStrip(false);
        form4->exec();
    }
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
    g->prepareMatch(start.rink, start.jackLeft, start.first, start.jackTop, kSide1Entrant, kSide2Entrant,
                    green::formatOfIndex(gameFormat()));
    // The end of the match hands back to the tournament window, as any match
    // does; what it holds is now this match of two people, not a season.
    if (Form4* form4 = windows().form4) {
        form4->startSeasonFor(kTwoPeople);
        form4->awaitMatch(g->matchSerial());
    }
    for (const auto& [side, entrant] : {std::pair{1, kSide1Entrant}, std::pair{2, kSide2Entrant}}) {
        if (const auto dress = season::dressOf(entrant, side, kTwoPeople))
            g->dressFigure(side, QString::fromUtf8(dress->figure.data(), static_cast<int>(dress->figure.size())),
                           QString::fromUtf8(dress->badge.data(), static_cast<int>(dress->badge.size())));
    }
    tournamentHint();
    hide();
    // The green begins the match when its window is active again.
    if (Shell* shell = windows().shell)
        shell->showAgain();
}

void Form2::clearGreen()
{
    if (Green* g = theGreen())
        g->clearGreen();
}

}  // namespace kestamo
