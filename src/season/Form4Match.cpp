// The tournament window around a match of the draw: the hand-back when the
// green's match ends, its result, the three buttons that decide the next
// match, and the set-up of that match on the green.
#include <QLabel>

#include "green/Green.h"
#include "platform/MessageBox.h"
#include "platform/PictureButton.h"
#include "platform/Pictures.h"
#include "platform/Shell.h"
#include "platform/Timings.h"
#include "platform/SoundPlayer.h"
#include "platform/Windows.h"
#include "season/CareerFiles.h"
#include "season/Form4.h"
#include "store/AppData.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo {

namespace {

// Data and size are passed explicitly, so the text does not need to end in a null.
void say(QWidget* owner, const season::Message& m)
{
    MessageBox::show(owner, QString::fromUtf8(m.title.data(), static_cast<int>(m.title.size())),
                     QString::fromUtf8(m.text.data(), static_cast<int>(m.text.size())));
}

QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

}  // namespace

void Form4::matchCompleted(int serial)
{
    // Any other serial is ignored, including when nothing is awaited (-1). The wait is cleared
    // before handBack so the same end cannot hand back twice.
    if (serial != awaitedMatch_)
        return;
    awaitedMatch_ = -1;
    handBack();
}

void Form4::handBack()
{
    // exec shows the window modally. Its showEvent then runs activation, which sees Q as 1 and
    // starts Timer2 to apply the result, unless a new season is marked.
    if (isVisible())
        return;
    Q = 1;
    // This clears any NEXT still shown on Quit from an earlier title.
    Quit->setPicture(Pictures::get(QStringLiteral("QUIT")));
    exec();
}

void Form4::Timer2Tick()
{
    // The timer repeats, so it is stopped first to apply the result exactly once.
    Timer2.stop();
    Green* g = green();
    if (!g)
        return;
    // The bracket is drawn in the layout of the match just played: after a
    // final, Game already names the next level, whose draw is not made yet.
    const std::int16_t played = Game;
    showLabels();
    redrawBracket();
    // The totals come from the green's state, written either by the finished match or by
    // skipClicked.
    const season::ResultOutcome out = season::applyResult(state, g->state().Total1, g->state().Total2, players());
    if (out.spendPosition)
        withData(this, [] { store::positionSpend(dataStore()); });
    // The box is drawn from a copy whose Game is the level just played; the real state keeps the
    // next level.
    if (out.picture >= 1 && out.picture <= 15) {
        season::TournamentState asPlayed = state;
        asPlayed.Game = played;
        if (const auto bitmap = season::bracketBitmap(asPlayed, out.picture, players()))
            Picture[out.picture - 1]->setPixmap(Pictures::get(QString::number(*bitmap)));
    }
    // The buttons are changed only once entry a is out.
    if (!out.entryAStillIn)
        enableButtons(!out.disableSkipWatchPlay, !out.disableQuit);
    if (!out.titleRecord.empty())
        withData(this, [&out] { season::titleRecord(dataStore(), out.titleRecord); });
    // Season Over opens after the paced delay rather than at the next step.
    if (out.seasonOverAfterMs > 0) {
        Timer4.setInterval(timings::paced(out.seasonOverAfterMs));
        Timer4.start();
    }
    if (out.celebrate) {
        if (Shell* shell = windows().shell)
            shell->sound().play(out.sound);
        if (out.showNext)
            Quit->setPicture(Pictures::get(QStringLiteral("NEXT")));
        // The confetti frames repeat until quitClicked stops Timer9.
        Timer9.start();
    }
    if (out.captions)
        setCaptions(*out.captions);
}

season::ButtonAction Form4::press(season::Button button)
{
    const season::ButtonAnswer answer = season::pressButton(state, button, players());
    // Each message is a modal box, shown one after another before the action is returned.
    for (const season::Message& m : answer.messages)
        say(this, m);
    return answer.action;
}

void Form4::skipClicked()
{
    if (press(season::Button::Skip) != season::ButtonAction::ApplySkip)
        return;
    Green* g = green();
    const auto sides = season::sidesOf(state);
    if (!g || !sides)
        return;
    // When skipResult gives nothing, the player is told, the totals are left as they were and no
    // result is applied.
    const auto result = season::skipResult(sides->side1.code, sides->side2.code, g->random());
    if (!result) {
        say(this, season::kCantSkip);
        return;
    }
    // The skip's totals go where a played match leaves its totals, so Timer2Tick applies both the
    // same way.
    g->state().Total1 = result->total1;
    g->state().Total2 = result->total2;
    Timer2.start();
}

void Form4::watchClicked()
{
    if (press(season::Button::Watch) != season::ButtonAction::SetUpMatch)
        return;
    Green* g = green();
    const auto sides = season::sidesOf(state);
    if (!g || !sides)
        return;
    // Watch takes both sides' codes from the draw; Play below takes state's Team1 and Team2
    // instead.
    g->state().AI1 = sides->side1.code;
    g->state().AI2 = sides->side2.code;
    Timer3.start();
}

void Form4::playClicked()
{
    if (press(season::Button::Play) != season::ButtonAction::SetUpMatch)
        return;
    Green* g = green();
    if (!g)
        return;
    g->state().AI1 = state.Team1();
    g->state().AI2 = state.Team2();
    Timer3.start();
}

void Form4::Timer3Tick()
{
    // Draw and result timers are stopped, so neither can run while the match is on the green.
    Timer1.stop();
    Timer2.stop();
    Timer3.stop();
    Green* g = green();
    if (!g)
        return;
    const int people = players();
    const auto setUp = season::setUpMatch(state, g->random());
    if (!setUp)
        return;
    // The saved position is spent at set-up only when setUpSpendsPosition allows it for this
    // player count.
    if (season::setUpSpendsPosition(people))
        withData(this, [] { store::positionSpend(dataStore()); });
    // Into == 2 is what personsMatchOn reads while the match is on.
    Ply = 1;
    Into = 2;
    Rink = setUp->rink;
    Jack = setUp->jackLeft;
    Jackz = setUp->jackTop;

    green::MatchState& s = g->state();
    // A person's matches are the career's, singles; watched ones take the
    // format their season was started with.
    const green::Format format = people == 0 ? watchedFormat_ : green::Format::singles;
    g->prepareMatch(Rink, Jack, setUp->first, Jackz, s.AI1, s.AI2, format);
    // The serial is read after prepareMatch, so matchCompleted accepts only the end of this match.
    awaitMatch(g->matchSerial());
    // When dressOf gives nothing for a side, that figure keeps its current dress.
    if (const auto d = season::dressOf(state.Teamx, 1, people))
        g->dressFigure(1, qs(d->figure), qs(d->badge));
    if (const auto d = season::dressOf(state.Teamy, 2, people))
        g->dressFigure(2, qs(d->figure), qs(d->badge));

    bool due = false;
    // The hint check is made before hiding; if the data call fails, due stays false and no hint is
    // shown.
    withData(this, [&due] { due = store::hintDue(dataStore(), 4); });
    hide();
    Shell* shell = windows().shell;
    if (due && shell)
        shell->showHint(4);
    // The green lays the match out when the main window is active again.
    if (shell)
        shell->showAgain();
    // A zero-delay shot on the green runs activateMatch after control returns to the event loop,
    // after the hide and showAgain above.
    QTimer::singleShot(0, g, &Green::activateMatch);
}

}  // namespace kestamo
