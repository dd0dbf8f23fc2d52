#pragma once
// The tournament window: the draw of the level being played as a bracket of
// tokens, Skip, Watch, Play and Quit (NEXT after a title), and the steps that
// make a draw, apply a result, set a match up on the green and close a season.
// The rules are season::*; this window runs them from its timers and shows them.
#include <QDialog>
#include <QTimer>
#include <array>
#include <cstdint>

#include "green/Format.h"
#include "season/SeasonRules.h"
#include "season/TournamentState.h"

class QLabel;

namespace kestamo {

class Green;
class PictureButton;
class TransparentImage;

class Form4 : public QDialog {
    Q_OBJECT
public:
    explicit Form4(QWidget* owner = nullptr);

    // The season in memory; the members below are its fields under the
    // window's own names.
    season::TournamentState state;
    std::int16_t& Game = state.Game;
    std::int16_t& Q = state.Q;
    std::int16_t& Teama = state.tokens[season::a];
    std::int16_t& Teamb = state.tokens[season::b];
    std::int16_t& Teamc = state.tokens[season::c];
    std::int16_t& Teamd = state.tokens[season::d];
    std::int16_t& Teame = state.tokens[season::e];
    std::int16_t& Teamf = state.tokens[season::f];
    std::int16_t& Teamg = state.tokens[season::g];
    std::int16_t& Teamh = state.tokens[season::h];
    int Ply = 0;    // 1 while a match of the draw is on the green
    int Into = 1;   // 2 while a match set up from here is on the green
    int Rink = 0;   // rink of the current match, 0 none
    int Jack = 0;   // the jack's home left on that rink
    int Jackz = 0;  // the jack's top at the start of the match
    int Conf = 0;   // celebration frame

    std::array<QLabel*, 15> Picture{};  // Picture1..Picture15
    std::array<QLabel*, 8> Label{};     // Label1..Label8
    PictureButton* Skip = nullptr;
    PictureButton* Watch = nullptr;
    PictureButton* Playy = nullptr;
    PictureButton* Quit = nullptr;
    TransparentImage* Con = nullptr;

    QTimer Timer1;  // make the draw
    QTimer Timer2;  // apply the result of the match just finished
    QTimer Timer3;  // set the match up on the green
    QTimer Timer4;  // Season Over
    QTimer Timer5;  // Delete, coming from Season Over
    QTimer Timer6;  // Quit & Save
    QTimer Timer7;  // Delete, coming from Quit & Save
    QTimer Timer8;  // season reset
    QTimer Timer9;  // celebration frames

    // The end of a game on the green: the totals stay in Total1 and Total2.
    // A window already showing is never shown again from here.
    void handBack();
    // The green's end of match `serial`: handed back only when it is the
    // match this window is waiting for, so a match of an earlier season or
    // one that ends while a draw is showing is left alone.
    void matchCompleted(int serial);
    void awaitMatch(int serial) { awaitedMatch_ = serial; }
    bool awaits(int serial) const { return serial == awaitedMatch_; }

    // A season starts: the number of people it is played by, the format of
    // its watched matches and, for a saved position, the level it resumes
    // at. Game Setup's boxes may change meanwhile; every rule of this season
    // reads these.
    void startSeasonFor(int people, green::Format watched = green::Format::singles, int resumeAt = 0)
    {
        seasonPlayers_ = people;
        watchedFormat_ = watched;
        resumeAt_ = resumeAt;
    }
    int seasonPlayers() const { return seasonPlayers_; }
    // One of the person's season matches is on the green.
    bool personsMatchOn() const;

    // What each step does; the timers call these, tests may too.
    void activation();
    void Timer1Tick();
    void Timer2Tick();
    void Timer3Tick();
    void Timer4Tick();
    void Timer5Tick();
    void Timer6Tick();
    void Timer7Tick();
    void Timer8Tick();
    void Timer9Tick();

    void skipClicked();
    void watchClicked();
    void playClicked();
    void quitClicked();

    // Teama..Teamh back to the new-season mark, Rink 0 and an empty green.
    void seasonReset();

    // Escape and the close box do what Quit does, so a finished game is never
    // left open on the green and no state leaves this window unclosable.
    void reject() override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    int players() const;
    // The main window's green; null before there is one.
    Green* green() const;
    // Shows the button's messages in order; what the rules let it do next.
    season::ButtonAction press(season::Button button);
    void setCaptions(const season::Captions& c);
    void setCaptionsForGame();
    void showLabels();
    void redrawBracket();
    void emptyBoxes();
    void enableButtons(bool skipWatchPlay, bool quit);
    void runDialog(season::Dialog dialog, QTimer& own);
    QTimer& timerOf(season::Dialog dialog);

    int seasonPlayers_ = 0;
    green::Format watchedFormat_ = green::Format::singles;
    int resumeAt_ = 0;
    int awaitedMatch_ = -1;
};

}  // namespace kestamo
