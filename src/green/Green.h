#pragma once
// The green of the main window: the four rinks with their controls, the eight
// bowls, the keys and the meter of the person bowling, the paced run of a bowl
// and what follows it. The match itself is green::MatchState; this widget shows
// it and runs its steps from timers.
#include <QElapsedTimer>
#include <QHash>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "green/BowlRun.h"
#include "green/GreenOverlay.h"
#include "green/Match.h"
#include "platform/Random.h"
#include "platform/Timings.h"

class QLabel;
class QLineEdit;
class QPainter;

namespace kestamo {

class AnimatedPicture;
class HeadView;

// An aim line: drawn on the green, not a widget. X1, Y1 is the far end.
struct AimLine {
    int X1 = 0;
    int Y1 = 0;
    int X2 = 0;
    int Y2 = 0;
    bool Visible = false;
};

class Green;

// The controls of the four rinks, N to the green (one or two a rink). A
// rink's controls are made the first time any of them is asked for: a run
// shows one rink at a time, and the start shows none.
template <typename T, std::size_t N>
class RinkControls {
public:
    explicit RinkControls(Green* green) : green_(green) {}
    T* operator[](std::size_t i) const;
    // Without making it: null while its rink has not been made.
    T* made(std::size_t i) const { return items_[i]; }
    T*& slot(std::size_t i) { return items_[i]; }
    static constexpr std::size_t size() { return N; }
    static constexpr int rinkOf(std::size_t i) { return static_cast<int>(i / (N / 4)) + 1; }

private:
    Green* green_;
    std::array<T*, N> items_{};
};

class Green : public QWidget {
    Q_OBJECT
public:
    explicit Green(QWidget* parent = nullptr);
    ~Green() override;

    // The match: members other windows read and write. After changing what
    // shows, call syncView().
    green::MatchState& state() { return state_; }
    const green::MatchState& state() const { return state_; }
    Random& random() { return random_; }

    // The one way a match reaches the green (two-person start, tournament
    // set-up): Shotz = 2, laid out on the next activation or activateMatch().
    // Every match names its format; the career's are singles.
    void prepareMatch(int rink, int jackHomeLeft, int first, int jackTop, int ai1, int ai2,
                      green::Format format = green::Format::singles);
    // Activation: lays out a prepared match; otherwise does nothing.
    void activateMatch();
    // Empties the green before a new season or a loaded career.
    void clearGreen();
    // Changes whenever a match is prepared or the green cleared: tells the
    // match that ended from any match before it.
    int matchSerial() const { return matchSerial_; }
    // Side 1 or 2 of the match rink takes the figure of a template (its
    // animation is copied) and a badge picture.
    void dressFigure(int side, const QString& animationName, const QString& badge);

    // Settings read during play (Game Setup owns them).
    void setSettings(int play, int inter, int total3, int lab1, int lab2);
    // Interval of Timer1 and Timer4: 100 ms with a person, 1 ms (run at once) without.
    void setComputerPace(int ms);
    // Scales the run's step delays; 1 is the real pace, 0 runs without waiting.
    void setRunPace(double scale) { runPace_ = scale; }
    double runPace() const { return runPace_; }
    // Every run paced as a person watching sees it, whoever plays: a replay
    // shows each bowl's run, where a computer match would run it at once.
    void setPaceEveryRun(bool on) { paceEveryRun_ = on; }
    // The waits (ms, as paced) the current or last run was given before its
    // steps, in order; steps run back to back share one wait of 0.
    const std::vector<double>& runWaits() const { return runWaits_; }

    // Left, Right and Return as the main window forwards them; true when used.
    bool handleKey(int key);
    // A key event seen before any control of the window: true when the green used it.
    bool previewKey(QKeyEvent* event);
    // The press on meter r (1..4).
    void meterPressed(int rink);
    // Sends the bowl due with these values (the person's second press, or the
    // computer's Timer4). `aim` is the line's far end less its near end, as a
    // match log keeps it; without it, the person's line on the green is taken.
    // `source` stands in for the green's own random source for this run (a
    // replay hands back the draws the run took when it was played).
    void startRun(const green::Delivery& d);
    void startRun(const green::Delivery& d, int aim, Random* source = nullptr);
    bool running() const { return run_ != nullptr; }
    // Holds the running bowl where it is, or lets it go on at its pace.
    void pauseRun(bool paused);
    bool runPaused() const { return runPaused_; }
    // Runs the rest of the computer's bowl now running without its step
    // delays (Space or a press on the meter); the steps themselves are the
    // same. False when no bowl may be hurried: a person's never is.
    bool hurry();
    // Steps of the current or last run taken without their wait because it
    // was hurried.
    int hurriedSteps() const { return hurriedSteps_; }

    // Lays out an end that belongs to no match, such as a solo end: whatever
    // was under way stops, the paths go, `setUp` puts the end on the rules,
    // and the view follows. clearGreen() takes it off.
    void layOutEnd(const std::function<void(green::MatchState&)>& setUp);

    // Every piece a run moved, as the rules traced it: `piece` is a BowlBox
    // or green::kJackPath. Kept until the next delivery in a match, for the
    // whole of a solo end.
    struct TracedPath {
        int piece = 0;
        green::Path points;
    };
    const std::vector<TracedPath>& paths() const { return paths_; }
    // The bowls went back: what they ran is gone with them.
    void clearPaths();
    // Paths are drawn only when asked for; they are traced either way.
    void setShowPaths(bool on);
    bool showPaths() const { return showPaths_; }
    // One overlay at a time, shared with whoever installed it; null for none.
    void setOverlay(std::shared_ptr<const GreenOverlay> overlay);
    const std::shared_ptr<const GreenOverlay>& overlay() const { return overlay_; }

    // Comforts the original game lacks; each off shows the green as it was.
    void setShowWhoseTurn(bool on);
    bool showWhoseTurn() const { return showWhoseTurn_; }
    void setShowShotBowls(bool on);
    // Whose turn framed for either side's bowl, not only a person's: for a
    // match played elsewhere and shown here (a replay).
    void setTurnOfAnySide(bool on);
    bool showShotBowls() const { return showShotBowls_; }
    // The frame around the score box of the side to bowl, and the rings on
    // the bowls that hold shot (index by green::BowlBox); hidden when unused.
    QWidget* turnFrame() const { return turnFrame_; }
    const std::array<QWidget*, green::kMaxBowls>& shotRings() const { return shotRings_; }
    // In the team games, beside each side's score box: the position that
    // side bowls next ("Lead" .. "Skip"); made with the first team match.
    const std::array<QLabel*, 2>& positionBoxes() const { return positionBoxes_; }

    // Where a box over this green's window stands while a match or a solo
    // end lies on it: the top-left on the screen of a box whose frame has
    // this size, over the rinks not in use and clear of the match rink and
    // the head up close; nothing for the usual place. Every box owned by the
    // green's window asks it.
    std::optional<QPoint> boxPlace(QSize frame) const;

    // What the head up close calls each side: the players' names where the
    // mode knows them, else empty for the name the match gives
    // (green::head::sideName). A new match or an empty green forgets them.
    void setSideNames(const QString& name1, const QString& name2);
    QString sideName(int side) const;

    // Brings every control in line with the match state.
    void syncView();
    // The head up close beside the match rink, hidden until turned on.
    HeadView* headView() const { return headView_; }

    // Controls under their names; index 0 is number 1.
    std::array<QLabel*, 4> Jack{};
    RinkControls<QLabel, 4> Mat{this};
    RinkControls<QLineEdit, 4> Textabcd{this};   // Texta..Textd, the aim boxes
    RinkControls<AnimatedPicture, 4> Power{this};
    RinkControls<QLineEdit, 8> Text{this};       // Text1..Text8, the score boxes
    RinkControls<AnimatedPicture, 8> Char{this};
    RinkControls<QLabel, 8> Who{this};
    // Makes the controls of rink r (1..4) unless they are made.
    void makeRink(int rink);
    std::array<QLabel*, green::kBowls> bowls{};  // bowl1a..bowl2d by green::BowlBox
    // The team games' bowl1e..bowl1i, bowl2e..bowl2i, by green::BowlBox - kBowls.
    std::array<QLabel*, green::kTeamBowls> teamBowls{};
    QLabel* bowlLabel(green::BowlBox b) const { return b < green::kBowls ? bowls[b] : teamBowls[b - green::kBowls]; }
    std::array<AimLine, 4> Line{};
    // Hidden figure templates by name ("AniGIF1", "AniGIFMe", "AniGIFWls", ...).
    QHash<QString, AnimatedPicture*> templates;

    QTimer Timer1;  // the computer's turn (interval 100 ms, 1 ms without a person)
    QTimer Timer2;  // the pause after the last bowl of an end, 1500 ms
    QTimer Timer3;  // the computer's line (1 ms)
    QTimer Timer4;  // the computer's delivery (as Timer1)

    // Hook points of the computer's delivery chain: each timer's tick calls
    // its hook; without one the timer stops. The computer opponent sets them.
    std::function<void()> onTimer1;
    std::function<void()> onTimer3;
    std::function<void()> onTimer4;
    // A mode that plays the match itself (a replay): when set, the end of a
    // run is handed here instead of being counted by the green, and every
    // key the green would see goes here first (true: used, or swallowed).
    std::function<void()> onRunEnded;
    std::function<bool(int key)> onKey;
    // A mode whose bowls are played elsewhere first (a network match): the
    // person's delivery, with its aim, goes here instead of starting a run
    // when this returns true.
    std::function<bool(const green::Delivery& d, int aim)> onDeliver;
    void Timer1Tick();
    void Timer3Tick();
    void Timer4Tick();

signals:
    // A bowl started (true) or came to rest (false): New Game and Load Game
    // must not be offered in between.
    void runningChanged(bool running);
    // A match or a solo end was put on the green, laid out, finished or taken
    // off it: what may be started from the menus changes.
    void matchChanged();
    // The game is over: the final totals stay in Total1 and Total2. A slot
    // connected here may show the tournament window modally.
    void gameCompleted();
    // A bowl has come to rest, been measured and followed up: the next may
    // be bowled, or a solo end now stays as it lies.
    void bowlRested();
    // What a match log keeps, in order: a prepared match laid out; the bowl
    // due leaving (before its run takes any draw); that run come to rest and
    // counted; and the bowl completed, before a finished game is handed back.
    void matchLaidOut();
    void bowlLeaving(const green::Delivery& d, int aim);
    void runCounted();
    void bowlCompleted(const green::AfterBowl& after);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;

private:
    void buildControls();
    // Tells MessageBox where the boxes of the green's window stand.
    void offerBoxPlace();
    const QWidget* boxWindow_ = nullptr;
    std::array<QString, 2> sideNames_;
    // The green's controls from the bottom up, made or not (null).
    std::vector<QWidget*> stackingOrder() const;
    void pressDeliver(int rink);
    void scheduleStep();
    void runStep();
    void finishRun();
    void afterBowl();
    void resetMeters();
    void startComputerIfDue();
    void showPiece(QLabel* label, const green::Piece& piece, QString& shownSprite);
    void syncComforts();
    void keepPathsOf(const green::BowlRun& run);
    void paintPaths(QPainter& p) const;

    green::MatchState state_;
    Random random_;
    std::unique_ptr<green::BowlRun> run_;
    QTimer runTimer_;
    QElapsedTimer runClock_;
    green::RunSchedule runSchedule_;
    double runPace_ = 1.0;
    bool paceEveryRun_ = false;
    std::vector<double> runWaits_;
    bool hurryAllowed_ = false;
    bool hurried_ = false;
    bool runPaused_ = false;
    Random* runSource_ = nullptr;
    int hurriedSteps_ = 0;
    bool showWhoseTurn_ = true;
    bool showShotBowls_ = true;
    bool turnOfAnySide_ = false;
    bool showPaths_ = false;
    std::shared_ptr<const GreenOverlay> overlay_;
    std::vector<TracedPath> paths_;
    QWidget* turnFrame_ = nullptr;
    HeadView* headView_ = nullptr;
    std::array<QWidget*, green::kMaxBowls> shotRings_{};
    std::array<QLabel*, 2> positionBoxes_{};
    void syncPositions();
    // Beside the aim box after Return was refused for a straight line, until
    // the aim moves; only with Show Whose Turn. Made when first needed.
    QLabel* straightHint_ = nullptr;
    bool straightRefused_ = false;
    void syncStraightHint();
    int computerPace_ = timings::kComputerPaceWithPersonMs;
    // Bumped whenever a match is prepared or the green cleared, so that a game
    // ending under a modal hand-back leaves a new match alone.
    int matchSerial_ = 0;
    std::array<QString, green::kMaxBowls> bowlSprites_;
    // Each rink's jack label remembers what it shows.
    std::array<QString, 4> jackSprites_;
    std::array<bool, 4> rinkMade_{};
};

template <typename T, std::size_t N>
T* RinkControls<T, N>::operator[](std::size_t i) const
{
    if (!items_[i])
        green_->makeRink(rinkOf(i));
    return items_[i];
}

}  // namespace kestamo
