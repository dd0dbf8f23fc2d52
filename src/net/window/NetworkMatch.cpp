/*
 * Runs the panel, score names and chat for a network match, and drives the green from a MatchFeed,
 * whether playing or watching. follow() adopts the feed, and every feed signal funnels into
 * onFeedSignal. That lays the match out once a lockstep exists, has catchUp run the next held
 * bowl, rewrites the labels and checks for the end. Each bowl's run ends in runEnded, then settle
 * (after a paced pause when shots changed), which advances the replayer, checks the green against
 * the lockstep and calls catchUp again, so bowls run strictly one at a time. shown_, settling_,
 * fault_ and serial_ gate every step, and the person's presses arrive through the green's
 * onDeliver hook and go to the feed instead of running locally.
 */
#include "net/window/NetworkMatch.h"

#include <algorithm>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "green/BowlRun.h"
#include "green/Green.h"
#include "green/GreenPanel.h"
#include "green/Match.h"
#include "green/Players.h"
#include "net/window/NetworkChat.h"
#include "platform/AnimatedPicture.h"
#include "platform/Timings.h"
#include "replay/MatchLog.h"

namespace kestamo::net {

namespace {

// Pixel sizes: the panel, its top passed to placeAwayFromRink, and the chat box placed kChatGap
// under the panel at the panel's width (see layOut and openChat).
constexpr int kPanelWidth = 150;
constexpr int kPanelHeight = 170;
constexpr int kPanelTop = 70;
constexpr int kChatGap = 4;
constexpr int kChatHeight = 120;

// Lockstep names are held as UTF-8 byte strings; the length is cast to int for Qt's API.
QString qs(std::string_view v)
{
    return QString::fromUtf8(v.data(), static_cast<int>(v.size()));
}

}  // namespace

NetworkMatch::NetworkMatch(Green& green, QWidget* parent) : QFrame(parent), green_(green)
{
    setObjectName(QStringLiteral("NetworkMatch"));
    dressGreenPanel(*this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(3);
    // Fixed wording, so markup is allowed here, unlike the labels below.
    layout->addWidget(new QLabel(QStringLiteral("<b>Network Match</b>"), this));
    // Names come from the other machine: never read as rich text.
    const auto plain = [this](const char* name) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    };
    namesLabel = plain("namesLabel");
    turnLabel = plain("turnLabel");
    QFont bold = font();
    bold.setBold(true);
    bold.setPixelSize(12);
    turnLabel->setFont(bold);
    linkLabel = plain("linkLabel");
    layout->addWidget(namesLabel);
    layout->addWidget(turnLabel);
    layout->addWidget(linkLabel);
    layout->addStretch(1);
    leaveButton = new QPushButton(QStringLiteral("Leave Match"), this);
    leaveButton->setObjectName(QStringLiteral("leaveButton"));
    // The green keeps the keys.
    leaveButton->setFocusPolicy(Qt::NoFocus);
    layout->addWidget(leaveButton);
    connect(leaveButton, &QPushButton::clicked, this, &NetworkMatch::leaveAsked);

    // Children of the green, not of this panel, so they can sit by the rink's score boxes; the
    // destructor deletes them itself, and they stay hidden until placeScoreNames.
    for (QLabel** l : {&scoreName1, &scoreName2}) {
        *l = new QLabel(&green_);
        (*l)->setTextFormat(Qt::PlainText);
        QPalette pal = (*l)->palette();
        pal.setColor(QPalette::WindowText, Qt::white);
        (*l)->setPalette(pal);
        QFont small(QStringLiteral("DejaVu Sans"));
        small.setPixelSize(10);
        small.setBold(true);
        (*l)->setFont(small);
        (*l)->hide();
    }
    // Parented to the panel's parent so it can sit below the panel rather than inside it; also
    // deleted by hand in the destructor.
    chat = new NetworkChat(parent);
    chat->keysHome = &green_;
    chat->send = [this](const std::string& text) {
        // With no feed the line is refused with this reason; otherwise the feed's own answer is
        // returned.
        return feed_ ? feed_->sendChat(text) : std::string("Nobody is linked to hear the line");
    };
    chat->hide();
    scoreName1->setObjectName(QStringLiteral("scoreName1"));
    scoreName2->setObjectName(QStringLiteral("scoreName2"));

    // The pause after a bowl that changed the shots; its timeout settles the bowl.
    wait_.setSingleShot(true);
    connect(&wait_, &QTimer::timeout, this, &NetworkMatch::settle);
    // The time left for a lost side counts down.
    tick_.setInterval(1000);
    connect(&tick_, &QTimer::timeout, this, &NetworkMatch::refresh);
    connect(&green_, &Green::matchChanged, this, [this] {
        // Something else took the green: this match is no longer shown on it.
        if (replayer_ && serial_ != green_.matchSerial() && serial_ != -1) {
            unhook();
            serial_ = -1;
        }
    });
    resize(kPanelWidth, kPanelHeight);
    hide();
}

NetworkMatch::~NetworkMatch()
{
    unhook();
    // Nothing runs after this to let a feed finish: it goes with the panel,
    // the other side told where the link still reaches it. Those let go
    // before, still finishing, are this panel's children and go with it.
    if (feed_) {
        // Cut first so no feed signal reaches a panel being destroyed while the stop is sent.
        feed_->disconnect(this);
        if (feed_->going())
            feed_->stop(closedReason());
        feed_.reset();
    }
    delete scoreName1;
    delete scoreName2;
    delete chat;
}

// Any earlier match is taken off the green and its feed dropped before the new one starts; this
// side is always the keyboard person, never a computer player.
std::string NetworkMatch::start(PeerOptions options)
{
    close();
    options.person = true;
    options.player = nullptr;
    if (options.dataFolder.isEmpty())
        options.dataFolder = dataFolder_;
    // The panel's session file is used only when the options name none, and it is then kept after
    // the end.
    if (options.sessionFile.isEmpty() && !sessionFile_.isEmpty()) {
        options.sessionFile = sessionFile_;
        options.sessionKeptAtEnd = true;
    }
    const QString waiting = options.host ? QStringLiteral("Waiting for a player...") : QStringLiteral("Joining...");
    return follow(MatchFeed::playing(std::move(options)), waiting);
}

std::string NetworkMatch::watch(WatcherOptions options)
{
    close();
    return follow(MatchFeed::watching(std::move(options)), QStringLiteral("Joining as a watcher..."));
}

std::string NetworkMatch::follow(std::unique_ptr<MatchFeed> feed, const QString& waiting)
{
    // Connections are made before start() and the per-match state is reset, so a signal raised
    // once the feed runs meets a fresh match.
    feed_ = std::move(feed);
    connect(feed_.get(), &MatchFeed::listening, this, &NetworkMatch::listening);
    connect(feed_.get(), &MatchFeed::guessing, this, &NetworkMatch::guessing);
    connect(feed_.get(), &MatchFeed::status, this, [this](const QString& text) {
        status_ = text;
        onFeedSignal();
        // The peer tells of a lost link before it starts counting the wait.
        QTimer::singleShot(0, this, &NetworkMatch::refresh);
    });
    connect(feed_.get(), &MatchFeed::chat, chat, &NetworkChat::said);
    connect(feed_.get(), &MatchFeed::moved, this, &NetworkMatch::onFeedSignal);
    connect(feed_.get(), &MatchFeed::finished, this, [this] {
        feedFinished_ = true;
        onFeedSignal();
    });
    feedFinished_ = false;
    shown_ = 0;
    fault_.reset();
    endedSent_ = false;
    chat->clear();
    status_ = waiting;
    // Side 0 is a watcher.
    leaveButton->setText(feed_->side() == 0 ? QStringLiteral("Stop Watching") : QStringLiteral("Leave Match"));
    const std::string why = feed_->start();
    // On failure the feed is dropped and the reason returned; on_ and the timer stay off.
    if (!why.empty()) {
        feed_.reset();
        return why;
    }
    on_ = true;
    tick_.start();
    onFeedSignal();
    return {};
}

// Empty until the lockstep exists; any side other than 1 reads name2, which is how nameOf(3 -
// mine) gives the other side.
QString NetworkMatch::nameOf(int side) const
{
    const Lockstep* m = feed_ ? feed_->match() : nullptr;
    if (!m)
        return {};
    return qs(side == 1 ? m->setup().name1 : m->setup().name2);
}

// For example, with other "red": "The other side stopped the match: out of time" becomes "The
// match with red has stopped: out of time."; "The other side left" becomes "Red left".
QString NetworkMatch::inPlayersWords(const std::string& message, const QString& other)
{
    QString text = QString::fromStdString(message);
    const QString stopped = QStringLiteral("The other side stopped the match: ");
    if (text.startsWith(stopped))
        return QStringLiteral("The match with %1 has stopped: %2.").arg(other, text.mid(stopped.size()));
    return text.replace(QStringLiteral("The other side"), other.left(1).toUpper() + other.mid(1))
        .replace(QStringLiteral("the other side"), other);
}

// A watcher, or a side whose name is still empty, gives the general wording; otherwise this side's
// own name.
std::string NetworkMatch::closedReason() const
{
    const std::string me = feed_ && feed_->side() != 0 ? nameOf(feed_->side()).toStdString() : std::string();
    return me.empty() ? "the other player closed the match" : me + " closed the match";
}

void NetworkMatch::onFeedSignal()
{
    if (!feed_)
        return;
    // Laid out once: the replayer exists from then on, and never after the end was reported.
    if (!replayer_ && feed_->match() && !endedSent_)
        layOut();
    catchUp();
    refresh();
    finishIfDone();
}

void NetworkMatch::layOut()
{
    const Lockstep* m = feed_->match();
    replayer_ = std::make_unique<replay::Replayer>(m->log());
    // The green is reset and the replayer started on the fresh state inside the green's own layout
    // step; serial_ then records which green match is this one.
    green_.layOutEnd([this](green::MatchState& s) { replayer_->start(s); });
    serial_ = green_.matchSerial();
    // Bowls played before this window knew the match (a side started again
    // from its session) are laid at once.
    green::MatchState& s = green_.state();
    // held() is the count of bowls the lockstep already has; each is run straight to its end and
    // settled without animation, stopping at the first fault.
    const int before = m->held();
    while (shown_ < before && !fault_) {
        const auto d = replayer_->deliver(s);
        if (!d)
            break;
        green::BowlRun run(s, *d, replayer_->random());
        run.runToEnd();
        if (!replayer_->settle(s))
            break;
        ++shown_;
    }
    if (replayer_->fault())
        fault_ = replayer_->fault()->text();
    // Keys idle until refresh decides whether the person is due.
    s.Play = 0;
    green_.onRunEnded = [this] { runEnded(); };
    green_.onDeliver = [this](const green::Delivery& d, int aim) { return deliverFromGreen(d, aim); };
    // Both sides wear the person figure; only the side matching feed_->side() gets the badge, so a
    // watcher (side 0) badges neither.
    for (int side = 1; side <= 2; ++side)
        // "ME" marks this machine's person only; a watcher is neither side.
        green_.dressFigure(side, qs(green::kPersonFigure.figure),
                           side == feed_->side() ? qs(green::kPersonFigure.badge) : QString());
    green_.setSideNames(nameOf(1), nameOf(2));
    green_.syncView();
    green_.update();
    show();
    placeAwayFromRink(*this, s.Rink, kPanelTop);
    chat->setGeometry(x(), y() + height() + kChatGap, width(), kChatHeight);
    chat->show();
    chat->raise();
    placeScoreNames();
    green_.setFocus();
    emit began();
}

void NetworkMatch::placeScoreNames()
{
    // Only rinks 1 to 4 have score boxes to place beside.
    const green::MatchState& s = green_.state();
    if (s.Rink < 1 || s.Rink > 4)
        return;
    // Under the row of bowls waiting to be played, either side of the rink's
    // middle, reaching out over the rinks beside it, which a network match
    // leaves empty; a name too long for its room ends in an ellipsis.
    const QRect box1 = green_.Text[static_cast<std::size_t>(2 * (s.Rink - 1))]->geometry();
    const QRect box2 = green_.Text[static_cast<std::size_t>(2 * (s.Rink - 1) + 1)]->geometry();
    const int middle = (box1.right() + box2.left()) / 2;
    constexpr int kClear = 8;
    constexpr int kReach = 60;
    const int height = scoreName1->fontMetrics().height() + 1;
    // Just below the first waiting bowl, but clamped so a label of this height still fits inside
    // the green.
    const int top = std::min(green_.bowls[0]->geometry().bottom() + 2, green_.height() - height);
    const int left1 = std::max(0, box1.left() - kReach);
    const int right2 = std::min(green_.width(), box2.right() + 1 + kReach);
    scoreName1->setGeometry(left1, top, middle - kClear - left1, height);
    scoreName2->setGeometry(middle + kClear, top, right2 - middle - kClear, height);
    for (int side = 1; side <= 2; ++side) {
        QLabel* l = side == 1 ? scoreName1 : scoreName2;
        l->setAlignment((side == 1 ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter);
        l->setText(l->fontMetrics().elidedText(nameOf(side), Qt::ElideRight, l->width()));
        l->show();
        l->raise();
    }
}

// Stops a pending settle pause and detaches from the green; the score names are guarded because
// they may not exist yet.
void NetworkMatch::unhook()
{
    wait_.stop();
    settling_ = false;
    if (green_.onDeliver) {
        green_.onRunEnded = nullptr;
        green_.onDeliver = nullptr;
    }
    if (scoreName1) {
        scoreName1->hide();
        scoreName2->hide();
    }
}

bool NetworkMatch::personDue() const
{
    // Due only for a playing side whose match is still on the green, going, free of fault, fully
    // caught up with no run or settle in progress, and whose turn the lockstep says it is.
    if (!feed_ || feed_->side() == 0 || !replayer_ || fault_ || serial_ != green_.matchSerial() ||
        !feed_->going())
        return false;
    const Lockstep* m = feed_->match();
    return shown_ == m->held() && !green_.running() && !settling_ && m->sideDue() == feed_->side();
}

void NetworkMatch::catchUp()
{
    // One bowl per call: the next waits for this run's settle, which calls back here.
    if (!replayer_ || fault_ || green_.running() || settling_ || serial_ != green_.matchSerial())
        return;
    const Lockstep* m = feed_->match();
    if (shown_ >= m->held())
        return;
    green::MatchState& s = green_.state();
    s.Play = 0;
    const auto d = replayer_->deliver(s);
    if (!d) {
        // A delivery the replayer cannot give ends the match for both sides, since the green can
        // no longer follow the log.
        fault_ = replayer_->fault() ? replayer_->fault()->text() : std::string("the log ended");
        feed_->stop("this side's green parted from the match: " + *fault_);
        return;
    }
    const replay::LoggedDelivery& logged = m->log().deliveries[static_cast<std::size_t>(shown_)];
    // Aim is logged as an offset from the rink's near line; the power meter is shown at the logged
    // weight so the run looks like a local one.
    s.lineFarX = green::lineNearX(s.Rink) + logged.aim;
    if (s.Rink >= 1 && s.Rink <= 4)
        green_.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(logged.weight);
    green_.syncView();
    green_.startRun(*d, logged.aim, &replayer_->random());
}

void NetworkMatch::runEnded()
{
    if (!replayer_)
        return;
    // Counted now so the rings and score boxes show the bowl at once; the
    // replayer counts again (the same) as it moves on.
    settling_ = true;
    // Counted now, so a scoring bowl holds the view for the settle pause (scaled by the run pace)
    // before the replayer moves on.
    const bool pause = green::measureShots(green_.state());
    green_.syncView();
    green_.update();
    if (pause)
        wait_.start(timings::paced(static_cast<int>(timings::kSettleMs * green_.runPace())));
    else
        settle();
}

void NetworkMatch::settle()
{
    settling_ = false;
    if (!replayer_ || !feed_)
        return;
    green::MatchState& s = green_.state();
    // A failed settle stops the feed and skips the rest, so nothing more is shown or checked.
    const auto after = replayer_->settle(s);
    if (!after) {
        fault_ = replayer_->fault()->text();
        feed_->stop("this side's green parted from the match: " + *fault_);
        refresh();
        finishIfDone();
        return;
    }
    ++shown_;
    s.CpuTurn = 0;
    // Down again for the next bowl, as in a match on this machine.
    if (s.Rink >= 1 && s.Rink <= 4)
        green_.Power[static_cast<std::size_t>(s.Rink - 1)]->setFrame(0);
    const Lockstep* m = feed_->match();
    // The green's canonical state after shown_ bowls must match the lockstep's text for the same
    // count; on a mismatch the feed stops, but this bowl still finishes showing.
    if (replay::canonicalState(s) != m->stateText(shown_)) {
        fault_ = m->disagreement(shown_) + " (the green and the rules)";
        feed_->stop("this side's green parted from the match");
    }
    if (after->newEnd)
        green_.clearPaths();
    green_.syncView();
    green_.update();
    catchUp();
    refresh();
    finishIfDone();
}

// Always answers true, whether or not the press was due or accepted; the bowl itself runs only
// once the lockstep holds it and catchUp plays it.
bool NetworkMatch::deliverFromGreen(const green::Delivery& d, int aim)
{
    if (!personDue())
        return true;
    // No further presses until refresh finds the person due again.
    green_.state().Play = 0;
    const std::string why = feed_->deliver({d.Weight, aim});
    if (!why.empty()) {
        status_ = QStringLiteral("Your bowl was refused: %1").arg(QString::fromStdString(why));
        refresh();
    }
    return true;
}

void NetworkMatch::refresh()
{
    const Lockstep* m = feed_ ? feed_->match() : nullptr;
    // Before the lockstep exists only the waiting text shows, plus the feed's message once it has
    // stopped.
    if (!m) {
        namesLabel->setText(QString());
        turnLabel->setText(status_);
        linkLabel->setText(feed_ && !feed_->going() ? QString::fromStdString(feed_->message()) : QString());
        emit changed();
        return;
    }
    const int mine = feed_->side();
    namesLabel->setText(QStringLiteral("%1 v %2").arg(nameOf(1), nameOf(2)));
    green::MatchState& s = green_.state();
    const bool onGreen = replayer_ && serial_ == green_.matchSerial();
    const bool due = personDue();
    // Play 2 lets the green take the person's keys; it follows personDue on every refresh.
    if (onGreen && (s.Play == 2) != due) {
        s.Play = due ? 2 : 0;
        green_.syncView();
    }
    const bool caughtUp = shown_ == m->held() && !green_.running() && !settling_;
    QString turn;
    if (fault_)
        turn = QStringLiteral("The green parted from the match: %1").arg(QString::fromStdString(*fault_));
    else if (m->over() && caughtUp)
        turn = QStringLiteral("Final: %1 %2 - %3 %4").arg(nameOf(1)).arg(s.Total1).arg(s.Total2).arg(nameOf(2));
    else if (!caughtUp)
        turn = QStringLiteral("%1 bowls").arg(nameOf(m->sideOf(shown_ + 1) ? m->sideOf(shown_ + 1) : m->sideDue()));
    else if (m->sideDue() == mine)
        turn = QStringLiteral("Your bowl, %1").arg(nameOf(mine));
    else
        turn = QStringLiteral("Waiting for %1").arg(nameOf(m->sideDue()));
    turnLabel->setText(turn);

    QString link;
    if (!feed_->going()) {
        link = QString::fromStdString(feed_->message());
    } else if (!feed_->linkUp()) {
        const int left = feed_->abandonLeftMs();
        link = QStringLiteral("The link is lost; waiting for %1").arg(nameOf(3 - mine));
        if (left >= 0)
            link += QStringLiteral(" (%1 s left)").arg((left + 999) / 1000);
        link += QStringLiteral(". Reconnecting...");
    } else if (status_.startsWith(QLatin1String("Your bowl was refused"))) {
        link = status_;
    }
    linkLabel->setText(link);
    emit changed();
}

void NetworkMatch::finishIfDone()
{
    // Runs only after the feed stops, and only once.
    if (!feed_ || endedSent_ || feed_->going())
        return;
    const Lockstep* m = feed_->match();
    const bool onGreen = replayer_ && serial_ == green_.matchSerial();
    // Without a fault, the last held bowls play out first; a fault or a match no longer on the
    // green ends at once.
    if (onGreen && !fault_ && m && (shown_ < m->held() || green_.running() || settling_))
        return;  // the last bowls are still shown
    endedSent_ = true;
    unhook();
    if (onGreen)
        green_.state().Play = 0;
    tick_.stop();
    refresh();
    on_ = false;
    emit ended();
}

bool NetworkMatch::chatAllowed() const
{
    // T works only while a match is on and this panel shows.
    return on_ && isVisible();
}

void NetworkMatch::openChat()
{
    if (!chatAllowed())
        return;
    // Placed again only when hidden, so a chat already open stays where it is.
    if (!chat->isVisible())
        chat->setGeometry(x(), y() + height() + kChatGap, width(), kChatHeight);
    chat->open();
}

}  // namespace kestamo::net
