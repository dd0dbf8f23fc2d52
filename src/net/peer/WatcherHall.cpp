/*
 * Holds the host's watchers, each admitted link as a Seat with its name, chat limit, drop notices
 * and a clock of when it was last heard. A seat is sent the setup at once, the match so far once
 * one exists, then each new bowl and digest as the match reports it through played. Frames from
 * watchers are read in onFrame: heartbeats and chat are taken, anything else lets the watcher go.
 * One heartbeat timer both sends the count held and lets go seats silent past lostMs. Links
 * leaving pass through closing_, and onClosed is called when closed() holds.
 */
#include "net/peer/WatcherHall.h"

#include <algorithm>
#include <cstdio>

namespace kestamo::net {

namespace {

void sendTo(Link* link, const Message& m)
{
    // A link that is gone is skipped.
    if (link)
        link->send(m);
}

std::string seedHex(std::uint64_t seed)
{
    // Sixteen hex digits and the terminator; %016llx pads, so seed 255 gives "00000000000000ff".
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(seed));
    return buf;
}

}  // namespace

WatcherHall::WatcherHall(int heartbeatMs, int lostMs, int closingMs, int chatWindowMs, LinkBudget budget,
                         QObject* parent)
    : QObject(parent), lostMs_(lostMs), closingMs_(closingMs), chatWindowMs_(chatWindowMs), budget_(budget)
{
    // One clock times chat for every seat.
    clock_.start();
    heartbeat_.setInterval(heartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, &WatcherHall::tick);
}

WatcherHall::~WatcherHall()
{
    for (auto& seat : seats_)
        if (seat->link)
            seat->link->abort();
    for (auto& link : closing_)
        if (link)
            link->abort();
}

void WatcherHall::admit(Link* link, const std::string& name, const MatchSetup& setup, const Lockstep* match)
{
    // Parented to the hall, so the link goes with it.
    link->setParent(this);
    auto seat = std::make_unique<Seat>();
    seat->link = link;
    seat->name = name;
    seat->chat = ChatLimit(chatWindowMs_);
    seat->dropped = DropNotices(chatWindowMs_);
    seat->heard.start();
    // The events keep the raw seat; letGo looks it up in seats_, so one already gone is ignored.
    Seat* raw = seat.get();
    seats_.push_back(std::move(seat));
    link->setBudget(budget_);
    Link::Events events;
    events.heard = [raw] { raw->heard.start(); };
    events.frame = [this, raw](const QByteArray& body) { onFrame(raw, body); };
    events.broken = [this, raw](Link::Fault fault, const std::string& why) {
        // A budget fault is put down to the watcher; any other fault reason is passed as it
        // stands.
        letGo(raw, fault == Link::Fault::budget ? "the watcher sent " + why : why, true);
    };
    // A link closed from the far side is let go without a Stop.
    events.closed = [this, raw](const std::string&) { letGo(raw, "", false); };
    link->setEvents(std::move(events));
    sendTo(link, Watching{setup.format, setup.shots, setup.interact, setup.rink, setup.colour1, setup.colour2,
                          setup.name1});
    // Before the match begins there is nothing to send; begin() sends it to every seat not yet
    // begun.
    if (match)
        sendMatch(*raw, *match);
    // Heartbeats start with the first watcher.
    if (!heartbeat_.isActive())
        heartbeat_.start();
    if (onStatus)
        onStatus(QStringLiteral("%1 is watching").arg(QString::fromStdString(name)));
}

void WatcherHall::sendMatch(Seat& seat, const Lockstep& match)
{
    // Marked begun so played() sends it each bowl from here on.
    seat.begun = true;
    sendTo(seat.link, Begin{match.setup().name2, seedHex(match.seed())});
    for (int seq = 1; seq <= match.held(); ++seq) {
        sendTo(seat.link, *match.played(seq));
        sendTo(seat.link, Digest{seq, match.digest(seq)});
    }
    // Heartbeats carry this count.
    held_ = match.held();
}

void WatcherHall::begin(const Lockstep& match)
{
    for (auto& seat : seats_)
        if (!seat->begun)
            sendMatch(*seat, match);
}

void WatcherHall::played(const Lockstep& match, int seq)
{
    held_ = match.held();
    // A seat not yet begun gets nothing here: sendMatch will send it the whole match.
    for (auto& seat : seats_)
        if (seat->begun) {
            sendTo(seat->link, *match.played(seq));
            sendTo(seat->link, Digest{seq, match.digest(seq)});
        }
}

void WatcherHall::said(const std::string& name, const std::string& text, bool watcher, const Link* except)
{
    // except is the sender of a watcher's line, so the line is not echoed back to it.
    for (auto& seat : seats_)
        if (seat->link != except)
            sendTo(seat->link, Said{name, text, watcher});
}

void WatcherHall::end(const std::optional<Result>& agreed, const std::string& reason)
{
    if (ended_)
        return;
    ended_ = true;
    heartbeat_.stop();
    // Taken out first: letting one go changes the list.
    std::vector<std::unique_ptr<Seat>> seats;
    seats.swap(seats_);
    for (auto& seat : seats) {
        if (!seat->link)
            continue;
        // An agreed result is sent as the Result itself; otherwise a Stop with the reason clipped
        // to kMaxReasonLength.
        if (agreed)
            sendTo(seat->link, *agreed);
        else
            sendTo(seat->link, Stop{reason.substr(0, static_cast<std::size_t>(kMaxReasonLength))});
        closeGently(seat->link);
    }
    // With nothing left to close, onClosed is queued rather than called from inside end.
    if (closed() && onClosed)
        QTimer::singleShot(0, this, [this] { onClosed(); });
}

void WatcherHall::onFrame(Seat* seat, const QByteArray& body)
{
    const ReadMessage read = readMessage(body);
    // An unreadable chat line costs that line only, not the seat.
    if (!read.message && read.type == "chat") {
        const int n = seat->dropped.drop(clock_.elapsed());
        const QString name = QString::fromStdString(seat->name);
        const QString why = QString::fromStdString(read.error);
        if (n == 1 && onStatus)
            onStatus(QStringLiteral("A line of chat from %1 (watching) was dropped: %2").arg(name, why));
        else if (n > 1 && onStatus)
            onStatus(QStringLiteral("%1 lines of chat from %2 (watching) were dropped; the last: %3")
                         .arg(QString::number(n), name, why));
        return;
    }
    // Any other unreadable frame lets the watcher go with the read error as reason.
    if (!read.message)
        return letGo(seat, read.error, true);
    if (std::holds_alternative<Heartbeat>(*read.message))
        return;
    if (const auto* c = std::get_if<Chat>(&*read.message)) {
        if (!seat->chat.take(clock_.elapsed())) {
            if (const int n = seat->dropped.drop(clock_.elapsed()); n > 0 && onStatus)
                onStatus(QStringLiteral("%1 (watching) sent more than %2 lines in %3 s; %4")
                             .arg(QString::fromStdString(seat->name))
                             .arg(kChatLines)
                             .arg(kChatWindowMs / 1000)
                             .arg(QString::fromStdString(DropNotices::words(n))));
            return;
        }
        // The sender's link goes along so the line is not sent back to it.
        if (onChat)
            onChat(seat->name, c->text, seat->link);
        return;
    }
    // A delivery gets a reason of its own.
    if (std::holds_alternative<Delivery>(*read.message))
        return letGo(seat, "A watcher does not bowl: the delivery is refused and the watcher let go", true);
    letGo(seat, std::string("a ") + typeName(*read.message) + " message, which a watcher does not send", true);
}

// A watcher that broke the rules is told why and let go; one whose link
// closed is only let go. The match never hears of it.
void WatcherHall::letGo(Seat* seat, const std::string& reason, bool toldWhy)
{
    const auto it = std::find_if(seats_.begin(), seats_.end(), [seat](const auto& s) { return s.get() == seat; });
    // A seat may already be gone, as when tick and a closed link both let it go.
    if (it == seats_.end())
        return;
    std::unique_ptr<Seat> gone = std::move(*it);
    seats_.erase(it);
    if (!gone->link)
        return;
    if (toldWhy) {
        // The Stop goes before the gentle close so it is the last frame sent.
        sendTo(gone->link, Stop{reason.substr(0, static_cast<std::size_t>(kMaxReasonLength))});
        if (onStatus)
            onStatus(QStringLiteral("%1, a watcher, was let go: %2")
                         .arg(QString::fromStdString(gone->name), QString::fromStdString(reason)));
        closeGently(gone->link);
    } else {
        if (onStatus)
            onStatus(QStringLiteral("%1 stopped watching").arg(QString::fromStdString(gone->name)));
        gone->link->abort();
    }
}

// As the player's link at the end, so the last frame is never lost to a reset.
void WatcherHall::closeGently(Link* link)
{
    // A watcher let go that comes back at once, again and again, would keep a
    // descriptor and a buffer for each: only the last few close gently.
    while (closing_.size() >= static_cast<std::size_t>(kMaxWatchers)) {
        // The oldest closing links are aborted until one place is free, so at most kMaxWatchers
        // are closing at once, the new one included.
        const QPointer<Link> oldest = closing_.front();
        closing_.erase(closing_.begin());
        if (oldest)
            oldest->abort();
    }
    closing_.push_back(link);
    // closedOne is called when the close is done or closingMs has passed.
    link->closeGently(closingMs_, [this, link] { closedOne(link); });
}

void WatcherHall::closedOne(Link* link)
{
    // A link aborted by the cap is no longer listed, so its late callback does nothing.
    const auto it = std::find(closing_.begin(), closing_.end(), link);
    if (it == closing_.end())
        return;
    closing_.erase(it);
    if (closed() && onClosed)
        onClosed();
}

void WatcherHall::tick()
{
    // Collected first because letGo erases from seats_, which the loop is walking.
    std::vector<Seat*> silent;
    for (auto& seat : seats_) {
        sendTo(seat->link, Heartbeat{held_});
        // With lostMs 15000, a seat last heard 15001 ms ago is let go; it still gets this
        // heartbeat first.
        if (seat->heard.elapsed() > lostMs_)
            silent.push_back(seat.get());
    }
    for (Seat* seat : silent)
        letGo(seat, "no word from the watcher for " + std::to_string(lostMs_ / 1000) + " s", true);
}

}  // namespace kestamo::net
