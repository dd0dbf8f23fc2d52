/*
 * A panel that plays a match log again on the live green at the pace of play. watch() saves the
 * settings it will overwrite, hooks the green's run-ended and key callbacks, and calls seek().
 * seek() fast-forwards a fresh Replayer off-screen to the start of an end and lays that state on
 * the green. From there the single-shot wait_ alternates between deliver(), which starts a green
 * run on the replayer's draws, and settle(), reached through runEnded(); due_ says which one is
 * next. A fault or a log that stops early halts play with a note, and end() unhooks everything and
 * gives the settings back.
 */
#include "replay/ReplayPanel.h"

#include <QButtonGroup>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include "green/BowlRun.h"
#include "green/Colours.h"
#include "green/Green.h"
#include "green/GreenPanel.h"
#include "green/Match.h"
#include "green/Players.h"
#include "platform/AnimatedPicture.h"
#include "platform/MessageBox.h"
#include "platform/Pictures.h"
#include "platform/Timings.h"

namespace kestamo::replay {

namespace {

// Panel size and top offset; fitHeight() lets the height grow past kPanelHeight but never shrink
// below it.
constexpr int kPanelWidth = 150;
constexpr int kPanelHeight = 250;
constexpr int kPanelTop = 70;
// Between one bowl resting and the next leaving, about what a player takes
// to aim and set the meter.
constexpr int kBetweenBowlsMs = 900;
// Speed multiples. Waits between steps are divided by these, and the run pace is 1/speed.
constexpr std::array<int, 4> kSpeeds{1, 2, 4, 8};

// Uses the view's explicit length, so it needs no terminating null.
QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

// The figure a side wore: a person's with no badge (nobody in a replay is
// "me"), or the computer's grade with its badge.
std::pair<QString, QString> dressOf(const LogSide& side, bool computer)
{
    if (!computer)
        return {qs(green::kPersonFigure.figure), QString()};
    // Codes 9..12 wear the figures of the levels above the club's.
    constexpr std::array<int, 13> token{0, 1, 2, 3, 4, 5, 6, 7, 8, 19, 20, 31, 41};
    // Codes 1..12 pick a token from the table; any other code falls back to token 1.
    const int t = side.code >= 1 && side.code <= 12 ? token[static_cast<std::size_t>(side.code)] : 1;
    // The first figure row with that token; if none has it, the table's first row.
    for (const auto& row : green::kFigures)
        if (row.token == t)
            return {qs(row.figure), qs(row.badge)};
    return {qs(green::kFigures[0].figure), qs(green::kFigures[0].badge)};
}

}  // namespace

// A side is the computer's when its code is not the person's. With the person's code it still
// counts as the computer's when its name starts with "Computer" (rfind at 0 is a prefix test) or
// equals the badge of the figure whose token is the person's code.
std::array<bool, 2> computerSidesOf(const MatchLog& log)
{
    // The person's code is also the skill code of the computer player "BL",
    // who stands in the person's place in a season nobody plays.
    const auto computer = [](const LogSide& side) {
        if (side.code != green::kPersonCode)
            return true;
        const auto grade = std::find_if(green::kFigures.begin(), green::kFigures.end(), [](const auto& row) {
            return row.token == green::kPersonCode;
        });
        return side.name.rfind("Computer", 0) == 0 || (grade != green::kFigures.end() && side.name == grade->badge);
    };
    return {computer(log.settings.side1), computer(log.settings.side2)};
}

// greenAlive_ becomes null if the green is destroyed, which the green_ reference alone cannot
// tell.
ReplayPanel::ReplayPanel(Green& green, QWidget* parent) : QFrame(parent), green_(green), greenAlive_(&green)
{
    setObjectName(QStringLiteral("ReplayPanel"));
    dressGreenPanel(*this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    layout->addWidget(new QLabel(QStringLiteral("<b>Replay</b>"), this));
    titleLabel = new QLabel(this);
    titleLabel->setObjectName(QStringLiteral("titleLabel"));
    titleLabel->setWordWrap(true);
    titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(titleLabel);
    for (std::size_t side = 0; side < 2; ++side) {
        auto* row = new QHBoxLayout;
        row->setSpacing(4);
        sideBowls_[side] = new QLabel(this);
        sideBowls_[side]->setFixedSize(12, 12);
        sideBowls_[side]->setScaledContents(true);
        sideNames[side] = new QLabel(this);
        sideNames[side]->setObjectName(QStringLiteral("sideName%1").arg(side + 1));
        // Names come from a file or another machine.
        sideNames[side]->setTextFormat(Qt::PlainText);
        sideNames[side]->setWordWrap(true);
        row->addWidget(sideBowls_[side], 0, Qt::AlignTop);
        row->addWidget(sideNames[side], 1);
        layout->addLayout(row);
    }
    endLabel = new QLabel(this);
    endLabel->setObjectName(QStringLiteral("endLabel"));
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(12);
    endLabel->setFont(bold);
    layout->addWidget(endLabel);
    noteLabel = new QLabel(this);
    noteLabel->setObjectName(QStringLiteral("noteLabel"));
    noteLabel->setWordWrap(true);
    noteLabel->setTextFormat(Qt::PlainText);
    noteLabel->hide();
    layout->addWidget(noteLabel);

    pauseButton = new QPushButton(QStringLiteral("Pause (Space)"), this);
    pauseButton->setObjectName(QStringLiteral("pauseButton"));
    layout->addWidget(pauseButton);
    auto* speeds = new QGridLayout;
    speeds->setSpacing(2);
    auto* group = new QButtonGroup(this);
    // The buttons sit in one QButtonGroup, which is exclusive by default, so only one speed shows
    // checked. k is captured by value for each lambda.
    for (std::size_t k = 0; k < kSpeeds.size(); ++k) {
        auto* b = new QPushButton(QStringLiteral("%1x").arg(kSpeeds[k]), this);
        b->setObjectName(QStringLiteral("speed%1").arg(kSpeeds[k]));
        b->setCheckable(true);
        b->setToolTip(QStringLiteral("Key %1").arg(kSpeeds[k]));
        group->addButton(b);
        speeds->addWidget(b, 0, static_cast<int>(k));
        speedButtons[k] = b;
        connect(b, &QPushButton::clicked, this, [this, k] { setSpeed(kSpeeds[k]); });
    }
    layout->addLayout(speeds);
    previousButton = new QPushButton(QStringLiteral("Previous End (PgUp)"), this);
    previousButton->setObjectName(QStringLiteral("previousButton"));
    nextButton = new QPushButton(QStringLiteral("Next End (PgDn)"), this);
    nextButton->setObjectName(QStringLiteral("nextButton"));
    closeButton = new QPushButton(QStringLiteral("Close (Esc)"), this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    layout->addWidget(previousButton);
    layout->addWidget(nextButton);
    layout->addStretch(1);
    layout->addWidget(closeButton);
    // The green's keys stay with the green, which hands them here.
    for (QPushButton* b : {pauseButton, previousButton, nextButton, closeButton})
        b->setFocusPolicy(Qt::NoFocus);
    for (QPushButton* b : speedButtons)
        b->setFocusPolicy(Qt::NoFocus);
    connect(pauseButton, &QPushButton::clicked, this, &ReplayPanel::togglePause);
    connect(previousButton, &QPushButton::clicked, this, &ReplayPanel::previousEnd);
    connect(nextButton, &QPushButton::clicked, this, &ReplayPanel::nextEnd);
    connect(closeButton, &QPushButton::clicked, this, &ReplayPanel::end);

    // Single-shot: wait_ holds at most one pending step, and due_ decides whether it is a delivery
    // or a settle.
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, [this] {
        if (due_ == Due::Settle)
            settle();
        else
            deliver();
    });
    // Lets greenChanged() notice when another match takes the green.
    connect(&green_, &Green::matchChanged, this, &ReplayPanel::greenChanged);

    resize(kPanelWidth, kPanelHeight);
    hide();
}

ReplayPanel::~ReplayPanel()
{
    // The main window may take the green down first.
    if (on_ && greenAlive_) {
        green_.onRunEnded = nullptr;
        green_.onKey = nullptr;
        green_.setTurnOfAnySide(false);
        green_.setPaceEveryRun(false);
    }
}

void ReplayPanel::watch(const MatchLog& log, const QString& title, const std::array<bool, 2>& computer,
                        bool fromFile)
{
    // A running replay ends first, so the settings it saved are given back before the ones below
    // are taken.
    if (on_)
        end();
    const green::MatchState& s = green_.state();
    // These are the five fields Replayer::start() sets, which reach the green through seek()'s
    // layout.
    before_ = Settings{s.Play, s.Inter, s.Total3, s.Lab1, s.Lab2};
    paceBefore_ = green_.runPace();
    // The replayer holds a reference to log_, so it goes before log_ takes the new log.
    replayer_.reset();
    log_ = log;
    on_ = true;
    paused_ = false;
    over_ = false;
    logEnded_ = false;
    fromFile_ = fromFile;
    computer_ = computer;
    titleLabel->setText(title);
    for (int side = 1; side <= 2; ++side) {
        const LogSide& who = side == 1 ? log_.settings.side1 : log_.settings.side2;
        QLabel* name = sideNames[static_cast<std::size_t>(side - 1)];
        name->setText(qs(who.name));
        // Beside it, one of its bowls.
        const green::BowlColour* colour = green::bowlColour(who.colour);
        sideBowls_[static_cast<std::size_t>(side - 1)]->setPixmap(
            colour ? Pictures::get(qs(colour->prefix) + QStringLiteral("L1")) : QPixmap());
        name->setToolTip(computer_[static_cast<std::size_t>(side - 1)] ? QStringLiteral("Computer player")
                                                                        : QStringLiteral("Person"));
    }
    // Both callbacks capture this; end() and the destructor clear them.
    green_.onRunEnded = [this] { runEnded(); };
    green_.onKey = [this](int k) { return key(k); };
    green_.setTurnOfAnySide(true);
    // Each bowl runs as a person watching it played would have seen it.
    green_.setPaceEveryRun(true);
    // Reapplies the speed kept from the last replay to the run pace and the checked button.
    setSpeed(speed_);
    show();
    fitHeight();
    placeAwayFromRink(*this, log_.settings.rink, kPanelTop);
    // Plays from the first end, which also schedules the first bowl.
    seek(1);
    // Figures follow computer_, so a person's side shows no badge.
    for (int side = 1; side <= 2; ++side) {
        const auto [figure, badge] = dressOf(side == 1 ? log_.settings.side1 : log_.settings.side2,
                                             computer_[static_cast<std::size_t>(side - 1)]);
        green_.dressFigure(side, figure, badge);
    }
    // The head up close names the sides as the log does.
    green_.setSideNames(qs(log_.settings.side1.name), qs(log_.settings.side2.name));
}

void ReplayPanel::end()
{
    if (!on_)
        return;
    // Cleared first, so the matchChanged that clearGreen() may raise finds the replay already off.
    on_ = false;
    wait_.stop();
    green_.onRunEnded = nullptr;
    green_.onKey = nullptr;
    green_.setTurnOfAnySide(false);
    green_.setPaceEveryRun(false);
    green_.setRunPace(paceBefore_);
    hide();
    // The green is cleared only while it still shows the replay's match. greenChanged() sets
    // serial_ to -1 before calling end(), so the match that replaced the replay is left alone.
    if (serial_ == green_.matchSerial())
        green_.clearGreen();
    replayer_.reset();
    if (before_) {
        green::MatchState& s = green_.state();
        s.Play = before_->play;
        s.Inter = before_->inter;
        s.Total3 = before_->total3;
        s.Lab1 = before_->lab1;
        s.Lab2 = before_->lab2;
        before_.reset();
    }
    emit ended();
}

void ReplayPanel::greenChanged()
{
    // Something else now uses the green: the replay gives way without
    // touching what replaced it.
    if (on_ && !laying_ && serial_ != green_.matchSerial()) {
        serial_ = -1;
        end();
    }
}

const std::optional<ReplayFault>& ReplayPanel::fault() const
{
    // A static empty optional, so a reference can be returned when there is no replayer.
    static const std::optional<ReplayFault> none;
    return replayer_ ? replayer_->fault() : none;
}

int ReplayPanel::endShown() const
{
    return replayer_ ? replayer_->end() : 0;
}

// Always replays from the first bowl with nothing shown, until the replayer reaches end `end`,
// faults, or runs out of log. For example, seek(3) stops after the settle that closes end 2, with
// end 3's first bowl not yet delivered.
void ReplayPanel::seek(int end)
{
    wait_.stop();
    green::MatchState s;
    auto r = std::make_unique<Replayer>(log_);
    r->start(s);
    while (!r->done() && r->end() < end) {
        const auto d = r->deliver(s);
        if (!d)
            break;
        green::BowlRun run(s, *d, r->random());
        run.runToEnd();
        if (!r->settle(s))
            break;
    }
    replayer_ = std::move(r);
    over_ = !green::gameOn(s);
    // Recomputed by the branches below; a fresh seek starts with no note.
    logEnded_ = false;
    if (!noteLabel->isHidden()) {
        noteLabel->hide();
        fitHeight();
    }
    // The green takes the state while laying_ is set; serial_ then records the match now shown.
    laying_ = true;
    green_.layOutEnd([&s](green::MatchState& g) { g = s; });
    laying_ = false;
    serial_ = green_.matchSerial();
    if (replayer_->fault()) {
        stopped();
        return;
    }
    // Not won, but no deliveries left: the log was abandoned.
    if (!over_ && replayer_->done()) {
        reachedLogEnd();
        return;
    }
    refresh();
    scheduleDelivery();
}

void ReplayPanel::scheduleDelivery()
{
    wait_.stop();
    // Nothing is scheduled while a run is still moving; its runEnded() leads to the next step.
    if (!on_ || paused_ || over_ || !replayer_ || replayer_->done() || green_.running())
        return;
    due_ = Due::Delivery;
    // For example, at 4x the wait is 900 / 4 = 225 ms before timings::paced.
    wait_.start(timings::paced(kBetweenBowlsMs / speed_));
}

void ReplayPanel::deliver()
{
    // Guards against a timer firing after a pause or the end of the replay.
    if (!on_ || paused_ || !replayer_ || green_.running())
        return;
    green::MatchState& s = green_.state();
    const auto d = replayer_->deliver(s);
    if (!d) {
        // Without a fault, no delivery simply means the log is used up.
        if (replayer_->fault())
            stopped();
        return;
    }
    // The aim the log kept is the line shown leaving the mat.
    const int aim = s.lineFarX - green::lineNearX(s.Rink);
    // Rinks 1..4 have a power meter; its frame shows the bowl's weight.
    if (s.Rink >= 1 && s.Rink <= 4)
        green_.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(d->Weight);
    green_.syncView();
    // The run draws from the replayer's Random, so it rests where the logged bowl did; the green
    // calls onRunEnded when it stops.
    green_.startRun(*d, aim, &replayer_->random());
}

void ReplayPanel::runEnded()
{
    if (!on_ || !replayer_)
        return;
    // Counted now, so the rings and score boxes show the bowl's effect at
    // once; the replayer counts again (the same) as it moves on.
    const bool pause = green::measureShots(green_.state());
    green_.syncView();
    green_.update();
    // Marked so that the timer, or an unpause, goes to settle() and not to deliver().
    due_ = Due::Settle;
    if (pause)
        wait_.start(timings::paced(timings::kSettleMs / speed_));
    else
        settle();
}

void ReplayPanel::settle()
{
    if (!on_ || !replayer_)
        return;
    green::MatchState& s = green_.state();
    const auto after = replayer_->settle(s);
    if (!after) {
        stopped();
        return;
    }
    // A new end clears the paths drawn on the green.
    if (after->newEnd)
        green_.clearPaths();
    // Down again for the next bowl, as in a match on this machine.
    if (s.Rink >= 1 && s.Rink <= 4)
        green_.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(0);
    over_ = after->gameCompleted;
    green_.syncView();
    green_.update();
    // The log ran out before the match was won.
    if (!over_ && replayer_->done()) {
        reachedLogEnd();
        return;
    }
    refresh();
    // While paused, togglePause() resumes the scheduling.
    if (!paused_)
        scheduleDelivery();
}

void ReplayPanel::stopped()
{
    wait_.stop();
    over_ = true;
    // Each caller reaches this only with a fault set in the replayer. The precise text goes to the
    // log, and the bowler's wording goes to the note and the box.
    const ReplayFault& fault = *replayer_->fault();
    qWarning().noquote() << "The replay stopped at" << QString::fromStdString(fault.text());
    const QString text = QStringLiteral("%1 was changed or damaged: %2.")
                             .arg(fromFile_ ? QStringLiteral("This match file") : QStringLiteral("This kept match"),
                                  QString::fromStdString(fault.playerText()));
    showNote(text);
    refresh();
    MessageBox::show(window(), QStringLiteral(" Replay"), text);
}

void ReplayPanel::reachedLogEnd()
{
    // An abandoned match: its log stops part-way, and so does its replay.
    wait_.stop();
    over_ = true;
    logEnded_ = true;
    showNote(QStringLiteral("The match was not played to the end: this is as far as it went."));
    refresh();
}

void ReplayPanel::showNote(const QString& text)
{
    noteLabel->setText(text);
    noteLabel->show();
    fitHeight();
}

void ReplayPanel::fitHeight()
{
    // Long names and a note wrap: the panel grows to show them whole.
    QLayout* l = layout();
    // Wrapped labels need height for the fixed width; the panel never shrinks below kPanelHeight.
    const int wanted = l->hasHeightForWidth() ? l->totalHeightForWidth(kPanelWidth) : l->totalSizeHint().height();
    resize(kPanelWidth, std::max(kPanelHeight, wanted));
}

void ReplayPanel::togglePause()
{
    // Once over, pause can no longer be switched on, but a paused replay can still be resumed.
    if (!on_ || (over_ && !paused_))
        return;
    paused_ = !paused_;
    green_.pauseRun(paused_);
    if (paused_)
        wait_.stop();  // what was waiting waits on
    else if (due_ == Due::Settle && !green_.running() && !over_)
        settle();
    else
        scheduleDelivery();
    refresh();
}

void ReplayPanel::setSpeed(int times)
{
    // Values other than 1, 2, 4 and 8 are ignored.
    if (std::find(kSpeeds.begin(), kSpeeds.end(), times) == kSpeeds.end())
        return;
    speed_ = times;
    // The pace is a fraction of play: 4x gives 0.25.
    green_.setRunPace(1.0 / speed_);
    for (std::size_t k = 0; k < kSpeeds.size(); ++k)
        speedButtons[k]->setChecked(kSpeeds[k] == speed_);
}

void ReplayPanel::nextEnd()
{
    if (!on_ || !replayer_ || over_)
        return;
    // seek() always replays from the start up to that end.
    seek(replayer_->end() + 1);
}

void ReplayPanel::previousEnd()
{
    if (!on_ || !replayer_)
        return;
    // Once the match is over, back to the start of its last end.
    const int current = std::min(replayer_->end(), static_cast<int>(log_.ends.size()));
    seek(std::max(1, over_ ? current : current - 1));
}

bool ReplayPanel::key(int k)
{
    switch (k) {
    case Qt::Key_Space:
        togglePause();
        return true;
    case Qt::Key_Escape:
        end();
        return true;
    case Qt::Key_1:
    case Qt::Key_2:
    case Qt::Key_4:
    case Qt::Key_8:
        // Qt's digit key codes run in order from Key_0, so the difference is the digit itself.
        setSpeed(k - Qt::Key_0);
        return true;
    case Qt::Key_PageDown:
        nextEnd();
        return true;
    case Qt::Key_PageUp:
        previousEnd();
        return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Return:
    // Swallowed, so the green neither aims nor bowls.
    case Qt::Key_Enter:
        // Nobody aims or bowls in a replay.
        return true;
    default:
        // False hands the key back to the green.
        return false;
    }
}

void ReplayPanel::refresh()
{
    // The end shown is capped at the number of ends, so a finished match never reads "End 11 of
    // 10".
    const int ends = static_cast<int>(log_.ends.size());
    const green::MatchState& s = green_.state();
    if (logEnded_)
        endLabel->setText(QStringLiteral("Stopped: %1 - %2").arg(s.Total1).arg(s.Total2));
    else if (over_ && replayer_ && !replayer_->fault())
        endLabel->setText(QStringLiteral("Final: %1 - %2").arg(s.Total1).arg(s.Total2));
    else
        endLabel->setText(QStringLiteral("End %1 of %2").arg(std::min(endShown(), ends)).arg(ends));
    pauseButton->setText(paused_ ? QStringLiteral("Play (Space)") : QStringLiteral("Pause (Space)"));
    // Once it has stopped there is nothing to pause.
    pauseButton->setEnabled(!over_ || paused_);
    // Once stopped, back to the start of the end it stopped in.
    previousButton->setEnabled(endShown() > 1 || over_);
    nextButton->setEnabled(!over_);
}

}  // namespace kestamo::replay
