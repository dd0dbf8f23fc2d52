// The host's door: who waits for their hello, the hello and the resume
// judged, and the join code judged last of all.
#include "net/peer/Peer.h"

namespace kestamo::net {



// Waits hold only until their first frame: a readable hello or resume passes the connection on,
// anything else, a break or the first-frame timer refuses it, and a close just forgets it.
void Peer::onIncoming(Link* link)
{
    // Each waiting connection holds a descriptor: a few from one address,
    // and when all are taken the one that waited longest makes room, so
    // strangers can neither starve the session's and the record's files
    // nor keep a real joiner out for long.
    const QString from = link->peerKey();
    const auto fromThere =
        std::count_if(pending_.begin(), pending_.end(), [&from](const auto& e) { return e.second.from == from; });
    // Refused before it enters pending_, so this connection never gets a timer or events of its
    // own.
    if (fromThere >= options_.door.waitingPerAddress) {
        link->send(Refuse{"Too many connections from this address are waiting for their hello"});
        link->closeAfterWriting();
        return;
    }
    // When full, the entry with the smallest order is refused, and refusePending erases it, so the
    // newcomer fits: with room for 4 and orders 3 to 6 waiting, order 3 goes.
    if (static_cast<int>(pending_.size()) >= options_.door.waiting) {
        const auto oldest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
            return a.second.order < b.second.order;
        });
        if (oldest != pending_.end())
            refusePending(oldest->first, "The host has too many connections waiting for their hello");
    }
    // Orders start at 1 and only grow, so a smaller order always means an earlier arrival.
    Pending& p = pending_[link];
    p.link = link;
    p.from = from;
    p.order = ++accepted_;
    // The timer is a child of the link, and dropPending deletes it once the connection leaves
    // pending_.
    p.timer = new QTimer(link);
    p.timer->setSingleShot(true);
    connect(p.timer, &QTimer::timeout, link, [this, link] {
        refusePending(link, "no hello within " + std::to_string(options_.times.firstFrameMs / 1000) + " s");
    });
    p.timer->start(options_.times.firstFrameMs);
    Link::Events events;
    events.frame = [this, link](const QByteArray& body) { onPendingFrame(link, body); };
    events.broken = [this, link](Link::Fault, const std::string& why) { refusePending(link, why); };
    events.closed = [this, link](const std::string&) { dropPending(link); };
    link->setEvents(std::move(events));
}

void Peer::dropPending(Link* link)
{
    if (const auto it = pending_.find(link); it != pending_.end()) {
        delete it->second.timer;
        pending_.erase(it);
    }
}

void Peer::refusePending(Link* link, const std::string& why)
{
    // The refusal is queued before the close, and the reason is clipped to what a message may
    // carry.
    link->send(Refuse{clip(why, kMaxReasonLength)});
    dropPending(link);
    link->closeAfterWriting();
}

void Peer::onPendingFrame(Link* link, const QByteArray& body)
{
    // An unreadable first frame is refused with the reader's own error as the reason.
    const ReadMessage read = readMessage(body);
    if (!read.message)
        return refusePending(link, read.error);
    if (const auto* h = std::get_if<Hello>(&*read.message))
        return handleHello(link, *h);
    if (const auto* r = std::get_if<Resume>(&*read.message))
        return handleResume(link, *r);
    refusePending(link, std::string("a ") + typeName(*read.message) + " before the hello");
}

void Peer::handleHello(Link* link, const Hello& h)
{
    if (h.watch)
        return admitWatcher(link, h);
    // A second player is turned away while a match, a player's link or an outcome already exists;
    // the code check is handed over as a function, so it runs only if the handshake reaches it.
    const bool busy = match_ || link_ || outcome_.kind != PeerOutcome::Kind::playing;
    const Handshake::Step step = hs_.hello(h, busy, [&] { return codeRefusal(link, h); }, options_.setup);
    if (step.what == Handshake::Step::Do::refuse)
        return refusePending(link, step.why);
    options_.setup.name2 = h.name;
    outcome_.peerName = h.name;
    adoptLink(link);
    // The silence and handshake clocks start from this hello, not from when the connection
    // arrived.
    lastHeard_.restart();
    handshake_.start();
    for (const Message& m : step.send)
        send(m);
    emit status(QStringLiteral("%1 joined").arg(QString::fromStdString(h.name)));
}

std::string Peer::codeRefusal(Link* link, const Hello& h)
{
    const QString from = link->peerKey();
    const std::int64_t now = chatClock_.elapsed();
    bool everyone = false;
    // An address still made to wait is refused without its code being compared; the wait is
    // rounded up, so 1500 ms reads as 2 s.
    if (const std::int64_t wait = guesses_.waitMs(from, now, everyone); wait > 0) {
        const std::string seconds = std::to_string((wait + 999) / 1000);
        return everyone ? "Too many wrong join codes lately; the host judges none for " + seconds + " s"
                        : "Too many wrong join codes from this address; try again in " + seconds + " s";
    }
    if (sameSecret(h.code, code_)) {
        guesses_.right(from);
        return {};
    }
    // A wrong code may itself start a wait; the notice goes out only the first time, since
    // guessingTold_ is never cleared here.
    if (guesses_.wrong(from, now) || guesses_.waitMs(from, now, everyone) > 0) {
        if (!guessingTold_) {
            guessingTold_ = true;
            const QString text =
                everyone ? QStringLiteral("Someone is guessing the join code from many addresses; "
                                          "the host judges no code for a while")
                         : QStringLiteral("Someone at %1 is guessing the join code; that address must wait "
                                          "longer after each wrong one")
                               .arg(from);
            emit guessing(text);
            emit status(text);
        }
    }
    return "Wrong join code";
}

void Peer::handleResume(Link* link, const Resume& r)
{
    // A resume is judged only while the match is still playing, and against the match this side
    // holds.
    const Handshake::Step step = hs_.resume(r, outcome_.kind == PeerOutcome::Kind::playing, match_.get());
    if (step.what == Handshake::Step::Do::refuse)
        return refusePending(link, step.why);
    // The old link is detached before it is aborted, so the resumed link replaces it as the
    // player's one.
    if (Link* old = link_) {
        link_ = nullptr;
        old->abort();
    }
    adoptLink(link);
    lastHeard_.restart();
    match_->digestsLostBefore(match_->held());
    for (const Message& m : step.send)
        send(m);
    // The return ends the abandon countdown, and resendFrom is given how far the other side says
    // it holds.
    ++resumes_;
    abandon_.stop();
    emit status(QStringLiteral("The link is back"));
    resendFrom(step.peerHeld);
}

}  // namespace kestamo::net
