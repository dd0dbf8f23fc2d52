// The host's side of watchers: who may come in, and what they say passed on.
// The match itself never waits on them nor hears from them.
#include "net/peer/Peer.h"

#ifndef KESTAMO_VERSION
// Used only when the build gives no version of its own; it is the version checked by doorRefusal
// when a watcher knocks.
#define KESTAMO_VERSION "0"
#endif

namespace kestamo::net {

int Peer::watchers() const
{
    // Zero until setUpWatchers has made the hall.
    return hall_ ? hall_->count() : 0;
}

void Peer::setUpWatchers()
{
    // A second call keeps the hall already made, with its seats.
    if (hall_)
        return;
    const PeerTimes& t = options_.times;
    // The hall's timings come from the same PeerTimes as the match link, and each watcher link
    // gets the door's watcher frame and byte budget.
    hall_ = std::make_unique<WatcherHall>(t.heartbeatMs, t.lostMs, t.closingMs, t.chatWindowMs,
                                          LinkBudget(options_.door.watcherFrames, options_.door.watcherBytes));
    hall_->onStatus = [this](const QString& text) { emit status(text); };
    hall_->onChat = [this](const std::string& name, const std::string& text, const Link* from) {
        onWatcherChat(name, text, from);
    };
    hall_->onClosed = [this] { finishedIfClosed(); };
}

void Peer::admitWatcher(Link* link, const Hello& h)
{
    // The code last: a refusal for any other reason says nothing of it.
    std::string why = doorRefusal(h, KESTAMO_VERSION);
    // Each later check runs only while why is still empty, so only the first reason that applies
    // is sent.
    if (why.empty() && !options_.allowWatchers)
        why = "The host does not allow watchers";
    else if (why.empty() && outcome_.kind != PeerOutcome::Kind::playing)
        why = "The match is over";
    else if (why.empty() && watchers() >= kMaxWatchers)
        why = "The host already has " + std::to_string(kMaxWatchers) + " watchers, the most it takes";
    else if (why.empty() && !hall_)
        why = "The host takes no watchers now";
    if (why.empty())
        why = codeRefusal(link, h);
    if (!why.empty())
        return refusePending(link, why);
    // Taken off the pending list before the hall takes the link; match_ may still be null, and
    // then the hall sends the match when it begins.
    dropPending(link);
    hall_->admit(link, h.name, options_.setup, match_.get());
}

void Peer::onWatcherChat(const std::string& name, const std::string& text, const Link* from)
{
    // Once the match has ended, a watcher's line goes nowhere.
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return;
    // The line goes to the other player marked as a watcher's, to every watcher but its sender,
    // and is shown here.
    send(Said{name, text, true});
    hall_->said(name, text, true, from);
    emit chat(QStringLiteral("%1 (watching)").arg(QString::fromStdString(name)), QString::fromStdString(text));
}

void Peer::finishedIfClosed()
{
    // Sent once, and only after the match is over, this side is done closing, and any hall has
    // closed every link.
    if (finishedSent_ || outcome_.kind == PeerOutcome::Kind::playing || closing_ || (hall_ && !hall_->closed()))
        return;
    finishedSent_ = true;
    emit finished();
}

}  // namespace kestamo::net
