// A side's link to the other player: taking one, what comes on it, losing
// it and taking it up again, and closing it at the end.
#include "net/peer/Peer.h"

namespace kestamo::net {

void Peer::adoptLink(Link* link)
{
    dropPending(link);
    link_ = link;
    link->setBudget(LinkBudget(options_.door.linkFrames, options_.door.linkBytes));
    Link::Events events;
    events.heard = [this] { onLinkHeard(); };
    events.frame = [this, link](const QByteArray& body) { onLinkFrame(link, body); };
    events.broken = [this](Link::Fault, const std::string& why) {
        fail(why, "Stopped the match: the other side sent " + why);
    };
    events.closed = [this](const std::string&) { onLinkClosed(); };
    link->setEvents(std::move(events));
    heartbeat_.start();
    silence_.start();
    lastTurn_.restart();
}

// ---- the link ----

void Peer::onLinkHeard()
{
    if (stalled())
        return;
    lastHeard_.restart();
    silence_.start();
}

void Peer::onLinkFrame(Link* link, const QByteArray& body)
{
    if (link != link_ || outcome_.kind != PeerOutcome::Kind::playing)
        return;
    const ReadMessage read = readMessage(body);
    if (!read.message && (read.type == "chat" || read.type == "said"))
        return onBadChat(read.error);
    if (!read.message)
        return fail(read.error, "Stopped the match: the other side sent " + read.error);
    const int heldBefore = match_ ? match_->held() : 0;
    const int digestsBefore = match_ ? match_->confirmedCount() : 0;
    const QPointer<Link> from(link);
    handle(*read.message);
    // A bowl or a digest new to this side is paced by the match itself,
    // however fast two computers play: only the rest counts.
    if (from && match_ && (match_->held() > heldBefore || match_->confirmedCount() > digestsBefore))
        from->refund(body.size());
}

void Peer::onLinkClosed()
{
    link_ = nullptr;
    linkLost(QStringLiteral("the other side closed the link"));
}




void Peer::connectToHost()
{
    if (options_.host || link_ || outcome_.kind != PeerOutcome::Kind::playing)
        return;
    Link* link = place_->dial(this);
    Link::Events events;
    events.up = [this, link] {
        if (link_ || outcome_.kind != PeerOutcome::Kind::playing)
            return link->abort();
        retry_.stop();
        adoptLink(link);
        awaitingResumed_ = match_ || hs_.seedPending();
        send(hs_.opening(match_ != nullptr, match_ ? match_->held() : 0, link->offeredCode()));
    };
    events.closed = [this](const std::string& why) {
        // One that may hold our seed is tried until the handshake's time is up.
        if (!match_ && !hs_.welcomed() && !hs_.seedPending())
            finish(PeerOutcome::Kind::abandoned, "Cannot reach the host: " + why);
    };
    link->setEvents(std::move(events));
}

bool Peer::stalled()
{
    if (!heartbeat_.isActive())
        return false;
    const qint64 gap = lastTurn_.restart();
    if (gap <= options_.times.lostMs)
        return false;
    // What waits on the link may have been sent long ago, and the other side
    // has given this link up by now: it is taken up again as after a loss.
    linkLost(QStringLiteral("this side did not run for %1 s").arg(gap / 1000));
    return true;
}

void Peer::linkLost(const QString& why)
{
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return;
    awaitingResumed_ = false;
    if (Link* old = link_) {
        link_ = nullptr;
        old->abort();
    }
    heartbeat_.stop();
    silence_.stop();
    turn_.stop();
    if (!match_) {
        const bool again = hs_.lostBeforeBegin();
        if (options_.host) {
            // The host keeps its door open for the next joiner.
            handshake_.stop();
            return;
        }
        if (!again)
            return finish(PeerOutcome::Kind::abandoned,
                          "The link was lost before the match began: " + why.toStdString());
        emit status(QStringLiteral("The link was lost before the match began (%1); trying again").arg(why));
        handshake_.start();
        retry_.start();
        return;
    }
    if (disagreeSeq_ != 0)
        return writeDisagreement();
    emit status(QStringLiteral("The link is lost (%1); waiting for %2").arg(why, awaited()));
    // Counted from the same silence on both sides: a side that was itself
    // stopped has used up what the other side has already waited.
    if (!abandon_.isActive()) {
        const qint64 silent = std::max<qint64>(0, lastHeard_.elapsed() - options_.times.lostMs);
        abandon_.start(static_cast<int>(std::max<qint64>(0, options_.times.abandonMs - silent)));
    }
    if (!options_.host && !retry_.isActive())
        retry_.start();
}

QString Peer::awaited() const
{
    const int other = 3 - side();
    QString who = QStringLiteral("%1 (side %2)").arg(QString::fromStdString(outcome_.peerName)).arg(other);
    if (match_ && match_->sideDue() == other)
        who += QStringLiteral(", who bowls next");
    return who;
}


void Peer::closeAtEnd(Link* link)
{
    closing_ = link;
    link->closeGently(options_.times.closingMs, [this] {
        closing_ = nullptr;
        finishedIfClosed();
    });
}

void Peer::send(const Message& m)
{
    if (link_)
        link_->send(m);
}

}  // namespace kestamo::net
