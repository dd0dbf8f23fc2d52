// The green at play: keys and meter, the paced run, the count and the next bowl.
#include "green/Green.h"

#include <QKeyEvent>
#include <QLabel>

#include "green/HeadRules.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Timings.h"
#include "platform/Twips.h"

namespace kestamo {

namespace {
// With no one to watch, steps run back to back for up to this long before the
// green is drawn again.
constexpr qint64 kFrameBudgetMs = timings::kUnpacedFrameMs;
}  // namespace

Green::Green(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Green"));
    setFocusPolicy(Qt::StrongFocus);
    setFixedSize(px(9465), px(7005));
    buildControls();

    Timer1.setInterval(timings::paced(computerPace_));
    Timer4.setInterval(timings::paced(computerPace_));
    Timer3.setInterval(timings::kNextStepMs);
    Timer2.setInterval(timings::paced(green::kSettleMs));
    Timer2.setSingleShot(true);
    connect(&Timer1, &QTimer::timeout, this, &Green::Timer1Tick);
    connect(&Timer3, &QTimer::timeout, this, &Green::Timer3Tick);
    connect(&Timer4, &QTimer::timeout, this, &Green::Timer4Tick);
    connect(&Timer2, &QTimer::timeout, this, &Green::afterBowl);

    runTimer_.setSingleShot(true);
    runTimer_.setTimerType(Qt::PreciseTimer);
    connect(&runTimer_, &QTimer::timeout, this, &Green::runStep);
    offerBoxPlace();
}

Green::~Green()
{
    MessageBox::setPlacer(boxWindow_, {});
}

void Green::setSettings(int play, int inter, int total3, int lab1, int lab2)
{
    state_.Play = play;
    state_.Inter = inter;
    state_.Total3 = total3;
    state_.Lab1 = lab1;
    state_.Lab2 = lab2;
}

void Green::setComputerPace(int ms)
{
    // 1 ms means "as soon as the current event is done".
    computerPace_ = ms <= 1 ? 0 : ms;
    Timer1.setInterval(timings::paced(computerPace_));
    Timer4.setInterval(timings::paced(computerPace_));
}

void Green::Timer1Tick()
{
    if (onTimer1)
        onTimer1();
    else
        Timer1.stop();
}

void Green::Timer3Tick()
{
    if (onTimer3)
        onTimer3();
    else
        Timer3.stop();
}

void Green::Timer4Tick()
{
    if (onTimer4)
        onTimer4();
    else
        Timer4.stop();
}

void Green::resetMeters()
{
    for (std::size_t k = 0; k < Power.size(); ++k) {
        if (AnimatedPicture* meter = Power.made(k)) {
            meter->setRunning(false);
            meter->setFrame(0);
        }
    }
}

// Whatever was under way stops: a new match or an empty green replaces it.
static void stopAll(Green& g, std::unique_ptr<green::BowlRun>& run, QTimer& runTimer)
{
    runTimer.stop();
    g.Timer1.stop();
    g.Timer2.stop();
    g.Timer3.stop();
    g.Timer4.stop();
    if (run) {
        run.reset();
        emit g.runningChanged(false);
    }
}

void Green::prepareMatch(int rink, int jackHomeLeft, int first, int jackTop, int ai1, int ai2,
                         green::Format format)
{
    sideNames_ = {};
    straightRefused_ = false;
    stopAll(*this, run_, runTimer_);
    ++matchSerial_;
    paths_.clear();
    state_.format = format;
    green::prepareMatch(state_, rink, jackHomeLeft, first, jackTop, ai1, ai2);
    resetMeters();
    syncView();
    emit matchChanged();
}

void Green::activateMatch()
{
    if (!green::layOutMatch(state_))
        return;
    syncView();
    emit matchLaidOut();
    emit matchChanged();
    startComputerIfDue();
}

void Green::clearGreen()
{
    sideNames_ = {};
    straightRefused_ = false;
    stopAll(*this, run_, runTimer_);
    ++matchSerial_;
    paths_.clear();
    green::clearGreen(state_);
    resetMeters();
    syncView();
    update();
    emit matchChanged();
}

void Green::layOutEnd(const std::function<void(green::MatchState&)>& setUp)
{
    straightRefused_ = false;
    stopAll(*this, run_, runTimer_);
    ++matchSerial_;
    paths_.clear();
    setUp(state_);
    resetMeters();
    syncView();
    update();
    emit matchChanged();
}

void Green::setSideNames(const QString& name1, const QString& name2)
{
    sideNames_ = {name1, name2};
    syncView();
}

QString Green::sideName(int side) const
{
    // A solo end is the person's own, whoever played the match before it.
    const QString& given = sideNames_[side == 2 ? 1 : 0];
    return given.isEmpty() || state_.soloEnd ? QString::fromStdString(green::head::sideName(state_, side)) : given;
}

void Green::startComputerIfDue()
{
    if (state_.CpuTurn == 1)
        Timer1.start();
}

bool Green::handleKey(int key)
{
    switch (key) {
    case Qt::Key_Left:
        if (green::aimLeft(state_))
            straightRefused_ = false;
        break;
    case Qt::Key_Right:
        if (green::aimRight(state_))
            straightRefused_ = false;
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pressDeliver(state_.Rink);
        break;
    default:
        return false;
    }
    syncView();
    return true;
}

bool Green::previewKey(QKeyEvent* event)
{
    // A held Return would start and stop the meter at once, under a mode's
    // keys too (the lesson hands them on).
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (isReturn && event->isAutoRepeat())
        return true;
    if (onKey)
        return onKey(event->key());
    // Space elsewhere keeps its usual meaning (a focused button).
    if (event->key() == Qt::Key_Space)
        return hurry();
    return handleKey(event->key());
}

void Green::keyPressEvent(QKeyEvent* event)
{
    if (!previewKey(event))
        QWidget::keyPressEvent(event);
}

void Green::meterPressed(int rink)
{
    if (rink != state_.Rink)
        return;
    if (hurry())
        return;
    pressDeliver(rink);
    syncView();
}

void Green::pressDeliver(int rink)
{
    if (rink < 1 || rink > 4)
        return;
    AnimatedPicture* meter = Power[rink - 1];
    const green::Press press = green::pressDeliver(state_, meter->frame());
    switch (press.result) {
    case green::PressResult::MeterStarted:
        // The weight is how long Return is held, whatever the meter last showed
        // (another side's bowl, a replay's, a match of another kind).
        meter->setFrame(0);
        meter->setRunning(true);
        break;
    case green::PressResult::Delivered:
        meter->setRunning(false);
        if (onDeliver && onDeliver(press.delivery, state_.lineFarX - green::lineNearX(rink)))
            break;
        startRun(press.delivery);
        break;
    case green::PressResult::Straight:
        // A new player takes the silence for a fault; the view says why.
        straightRefused_ = true;
        break;
    case green::PressResult::Ignored:
        break;
    }
}

void Green::startRun(const green::Delivery& d)
{
    startRun(d, state_.lineFarX - green::lineNearX(state_.Rink));
}

void Green::startRun(const green::Delivery& d, int aim, Random* source)
{
    if (run_)
        return;
    runSource_ = source ? source : &random_;
    runPaused_ = false;
    emit bowlLeaving(d, aim);
    hurryAllowed_ = green::mayHurry(state_);
    hurried_ = false;
    hurriedSteps_ = 0;
    // A match shows the paths of the last bowl only; a solo end keeps all its own.
    if (!state_.soloEnd)
        paths_.clear();
    straightRefused_ = false;
    run_ = std::make_unique<green::BowlRun>(state_, d, *runSource_);
    if (paceEveryRun_)
        run_->paceAsWatched();
    runClock_.start();
    runSchedule_ = {};
    runWaits_.clear();
    emit runningChanged(true);
    syncView();
    scheduleStep();
}

void Green::clearPaths()
{
    paths_.clear();
    update();
}

void Green::pauseRun(bool paused)
{
    if (paused == runPaused_)
        return;
    runPaused_ = paused;
    if (!run_)
        return;
    if (paused) {
        runTimer_.stop();
        return;
    }
    // The schedule starts again from here rather than catching up the pause.
    runClock_.start();
    runSchedule_ = {};
    if (!runWaits_.empty())
        runWaits_.pop_back();  // the step held is given its wait again
    scheduleStep();
}

bool Green::hurry()
{
    if (!run_ || !hurryAllowed_)
        return false;
    if (!hurried_) {
        hurried_ = true;
        runTimer_.start(0);
    }
    return true;
}

void Green::scheduleStep()
{
    if (runPaused_)
        return;
    if (hurried_) {
        runWaits_.push_back(0);
        runTimer_.start(0);
        return;
    }
    const double ms = run_->delay() * 1000.0 * runPace_ * timings::pace();
    runWaits_.push_back(ms > 0 ? ms : 0);
    runTimer_.start(ms > 0 ? runSchedule_.waitMs(ms, runClock_.nsecsElapsed() / 1e6) : 0);
}

void Green::runStep()
{
    if (!run_ || runPaused_)
        return;
    QElapsedTimer frame;
    frame.start();
    bool goesOn = run_->step();
    int steps = 1;
    // Unpaced steps run on until a frame's time has passed; the green is drawn once.
    while (goesOn && (hurried_ || run_->delay() * runPace_ <= 0) && frame.elapsed() < kFrameBudgetMs) {
        goesOn = run_->step();
        ++steps;
    }
    if (hurried_)
        hurriedSteps_ += steps;
    syncView();
    if (showPaths_)
        update();
    if (goesOn)
        scheduleStep();
    else
        finishRun();
}

void Green::finishRun()
{
    if (run_)
        keepPathsOf(*run_);
    run_.reset();
    runSource_ = nullptr;
    emit runningChanged(false);
    if (onRunEnded) {
        onRunEnded();
        return;
    }
    const bool settle = green::measureShots(state_);
    emit runCounted();
    syncView();
    if (settle)
        Timer2.start();
    else
        afterBowl();
}

void Green::afterBowl()
{
    Timer2.stop();
    const int serial = matchSerial_;
    if (green::soloEndDone(state_)) {
        green::holdEnd(state_);
        syncView();
        update();
        emit bowlRested();
        return;
    }
    if (green::endMessageDue(state_)) {
        MessageBox::show(window(), QStringLiteral("  End Completed..."),
                         QStringLiteral("This end has now been completed!!"));
        if (serial != matchSerial_)
            return;
    }
    const green::AfterBowl after = green::completeBowl(state_, random_);
    emit bowlCompleted(after);
    // The bowls went back: what they ran is gone with them.
    if (after.newEnd)
        paths_.clear();
    syncView();
    update();
    if (after.gameCompleted) {
        emit matchChanged();
        MessageBox::show(window(), QStringLiteral("  Game Completed..."),
                         QStringLiteral("This game has now been completed!!"));
        emit gameCompleted();
        // The hand-back may already have set up the next match or emptied the green.
        if (serial != matchSerial_)
            return;
    }
    if (state_.Rink >= 1 && state_.Rink <= 4)
        Power[state_.Rink - 1]->setFrame(0);
    green::readyNextDelivery(state_, !after.gameCompleted);
    syncView();
    emit bowlRested();
    startComputerIfDue();
}

}  // namespace kestamo
