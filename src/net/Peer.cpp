/*
 * Runs one side of a networked match. The host listens and holds each new connection at a door
 * until a hello or resume arrives, then adopts one link; the joiner dials and redials. After the
 * handshake a Lockstep built from a shared setup and seed plays both sides' deliveries in turn,
 * and every bowl is followed by its digest, so the two games are compared bowl by bowl. A digest
 * that differs ends the match with a file of both states. Seven timers pace the link's life:
 * heartbeat, silence, abandon, retry, handshake, turn and disagreement wait. Every end goes
 * through finish, which acts only while the outcome is still playing. The session file is
 * rewritten after each bowl so a restarted program can resume the match.
 */
#include "net/Peer.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "net/link/TcpLink.h"
#include "replay/MatchFile.h"

#ifndef KESTAMO_VERSION
// The version sent in this side's hello when the build defines none.
#define KESTAMO_VERSION "0"
#endif

namespace kestamo::net {

namespace {

// Cuts a string to at most `most` bytes, keeping its start; a 300-byte reason with `most` 200
// keeps its first 200, and a shorter one passes unchanged.
std::string clip(std::string s, std::size_t most)
{
    if (s.size() > most)
        s.resize(most);
    return s;
}

}  // namespace

// Timers are only wired here; start, adoptLink and the handshake start them.
Peer::Peer(PeerOptions options, QObject* parent)
    : QObject(parent),
      options_(std::move(options)),
      guesses_(options_.door),
      hs_(options_.host, Hello{kProtocolVersion, KESTAMO_VERSION, rulesDigest(), options_.name, options_.code}),
      ownChat_(options_.times.chatWindowMs),
      peerChat_(options_.times.chatWindowMs),
      peerDropped_(options_.times.chatWindowMs),
      badDropped_(options_.times.chatWindowMs)
{
    // chatClock_ is also the time base of the guess limits in codeRefusal, so it must run from
    // construction.
    chatClock_.start();
    lastHeard_.start();
    lastTurn_.start();
    // The host is side 1 and names the setup's first side; a joiner names the second.
    if (options_.host)
        options_.setup.name1 = options_.name;
    else
        options_.setup.name2 = options_.name;
    heartbeat_.setInterval(options_.times.heartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        // Checked first: after this process was frozen, a heartbeat would speak for a link the
        // other side may already have given up.
        if (stalled())
            return;
        // The heartbeat carries how many bowls this side holds, 0 before the match.
        send(Heartbeat{match_ ? match_->held() : 0});
        // The session's age counts from the last sign of life, not the last
        // bowl; marking it costs no write. Gone or not markable: written whole.
        if (!options_.sessionFile.isEmpty() && match_ && !touchSession(options_.sessionFile).empty())
            saveSessionNow();
    });
    silence_.setSingleShot(true);
    silence_.setInterval(options_.times.lostMs);
    connect(&silence_, &QTimer::timeout, this, [this] {
        // silence_ is restarted by every sign of the link (onLinkHeard), so it fires only after
        // lostMs without any.
        linkLost(QStringLiteral("no word for %1 s").arg(options_.times.lostMs / 1000));
    });
    abandon_.setSingleShot(true);
    abandon_.setInterval(options_.times.abandonMs);
    connect(&abandon_, &QTimer::timeout, this, [this] {
        // Told at once where a link still reaches the other side (a frozen
        // host reads it when it wakes), so it waits no longer than this side.
        const std::string waited = std::to_string(options_.times.abandonMs / 1000) + " s";
        // The first text goes to the other side in a Stop, the second is this side's own outcome
        // message.
        fail("no word from you for " + waited + ": the match is abandoned",
             "No word from the other side for " + waited + ": the match is abandoned");
    });
    retry_.setInterval(options_.times.retryMs);
    // connectToHost returns at once for the host, so this timer only ever dials from a joiner.
    connect(&retry_, &QTimer::timeout, this, &Peer::connectToHost);
    handshake_.setSingleShot(true);
    handshake_.setInterval(options_.times.handshakeMs);
    connect(&handshake_, &QTimer::timeout, this, [this] {
        // Once the match exists the handshake is done; beginMatch also stops this timer.
        if (match_)
            return;
        const std::string why =
            "the handshake took longer than " + std::to_string(options_.times.handshakeMs / 1000) + " s";
        // The host tells the joiner and drops only the link, keeping its door open; a joiner gives
        // the match up.
        if (options_.host) {
            if (link_)
                link_->send(Stop{why});
            linkLost(QString::fromStdString(why));
        } else {
            fail(why, "The match could not begin: " + why);
        }
    });
    turn_.setSingleShot(true);
    // Its interval is set on each start by scheduleTurn, from paceMs.
    connect(&turn_, &QTimer::timeout, this, &Peer::bowlNow);
    disagreeWait_.setSingleShot(true);
    disagreeWait_.setInterval(options_.times.disagreeWaitMs);
    // Gives the other side's state time to arrive; when it does not, the file is written without
    // it.
    connect(&disagreeWait_, &QTimer::timeout, this, &Peer::writeDisagreement);
}

// Stops the place first so no new connection arrives while the pending and live links are aborted.
Peer::~Peer()
{
    // The links die with this peer, and none may reach it while its members are going.
    if (place_ && options_.host)
        place_->stopListening();
    for (auto& [link, p] : pending_)
        if (p.link)
            p.link->abort();
    for (Link* link : {link_.data(), closing_.data()})
        if (link)
            link->abort();
}

// The word kept in a session's `ended`; playing and refused give an empty one, which start reads
// as a match still to be resumed.
std::string endedWord(PeerOutcome::Kind kind)
{
    switch (kind) {
    case PeerOutcome::Kind::agreed:
        return std::string(kEndedAgreed);
    case PeerOutcome::Kind::differ:
        return std::string(kEndedDiffer);
    case PeerOutcome::Kind::abandoned:
        return std::string(kEndedAbandoned);
    case PeerOutcome::Kind::disagreed:
        return std::string(kEndedDisagreed);
    case PeerOutcome::Kind::playing:
    case PeerOutcome::Kind::refused:
        break;
    }
    return {};
}

// Returns an error text, empty on success. A session file is checked in order: readable, not older
// than abandonMs, this side's, and not ended.
std::string Peer::start()
{
    std::optional<Session> resumed;
    if (!options_.sessionFile.isEmpty() && QFile::exists(options_.sessionFile)) {
        SessionRead read = loadSession(options_.sessionFile);
        if (!read.session)
            return read.error;
        // With abandonMs 300000, a session saved 301 s ago is refused: the other side has given
        // the match up by now.
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - read.session->savedAt;
        if (age > options_.times.abandonMs)
            return options_.sessionFile.toStdString() + ": the session is older than " +
                   std::to_string(options_.times.abandonMs / 1000) + " s; its match is abandoned";
        if (read.session->host != options_.host)
            return options_.sessionFile.toStdString() + ": the session is the other side's";
        if (!read.session->ended.empty())
            return options_.sessionFile.toStdString() + ": its match has ended (" + read.session->ended + ")";
        resumed = std::move(read.session);
    }
    if (resumed) {
        // The resume token lets the other side tell this is the same session coming back.
        hs_.resumeFrom(resumed->token);
        code_ = resumed->code;
        options_.setup = resumed->setup;
        options_.port = resumed->port;
        if (!options_.host)
            options_.address = QString::fromStdString(resumed->address);
        options_.allowWatchers = resumed->allowWatchers;
        // The match is rebuilt from the session's setup, seed and deliveries; a failure refuses
        // the start.
        RebuiltMatch rebuilt = rebuildMatch(*resumed);
        if (!rebuilt.match)
            return options_.sessionFile.toStdString() + ": " + rebuilt.error;
        match_ = std::move(rebuilt.match);
        outcome_.peerName = options_.host ? options_.setup.name2 : options_.setup.name1;
        // No link exists yet, so the abandon clock runs at once; a successful resume stops it.
        abandon_.start(options_.times.abandonMs);
    } else if (options_.host) {
        // A fresh host draws a new join code; a fresh joiner brings its own in the hello.
        code_ = makeJoinCode();
        hs_.host();
    }
    // A place passed in the options is used as it is; otherwise a TCP one is made from the listen,
    // address and port options.
    if (!options_.place)
        options_.place = std::make_shared<TcpPlace>(options_.listen, options_.address, options_.port);
    place_ = options_.place;
    if (options_.host) {
        setUpWatchers();
        if (const std::string why = place_->listen(this, [this](Link* link) { onIncoming(link); }); !why.empty())
            return why;
        // The port the place reports, which the session and the listening signal carry.
        port_ = place_->port();
        // A resumed host rewrites its session at once so it holds the port now in use.
        if (match_)
            saveSessionNow();
        emit listening(port_, QString::fromStdString(code_));
    } else {
        port_ = options_.port;
        // A joiner with a match redials until the link is back; a fresh one is bounded by the
        // handshake timer instead.
        if (match_)
            retry_.start();
        else
            handshake_.start();
        connectToHost();
    }
    return {};
}

// ---- the host's door ----

void Peer::onIncoming(Link* link)
{
    // Each waiting connection holds a descriptor: a few from one address,
    // and when all are taken the one that waited longest makes room, so
    // strangers can neither starve the session's and the record's files
    // nor keep a real joiner out for long.
    const QString from = link->peerKey();
    // Every pending connection from the same address key counts, so one IPv6 /64 shares a single
    // allowance.
    const auto fromThere =
        std::count_if(pending_.begin(), pending_.end(), [&from](const auto& e) { return e.second.from == from; });
    if (fromThere >= options_.door.waitingPerAddress) {
        link->send(Refuse{"Too many connections from this address are waiting for their hello"});
        link->closeAfterWriting();
        return;
    }
    // When all places are taken the oldest waiter is refused, by its accept order, and the
    // newcomer still gets in.
    if (static_cast<int>(pending_.size()) >= options_.door.waiting) {
        const auto oldest = std::min_element(pending_.begin(), pending_.end(), [](const auto& a, const auto& b) {
            return a.second.order < b.second.order;
        });
        if (oldest != pending_.end())
            refusePending(oldest->first, "The host has too many connections waiting for their hello");
    }
    // Pending entries are keyed by the link; the timer is the link's child and dies with it.
    Pending& p = pending_[link];
    p.link = link;
    p.from = from;
    p.order = ++accepted_;
    p.timer = new QTimer(link);
    p.timer->setSingleShot(true);
    // With the link as the connection's context, the timeout never runs once the link is gone.
    connect(p.timer, &QTimer::timeout, link, [this, link] {
        refusePending(link, "no hello within " + std::to_string(options_.times.firstFrameMs / 1000) + " s");
    });
    p.timer->start(options_.times.firstFrameMs);
    Link::Events events;
    events.frame = [this, link](const QByteArray& body) { onPendingFrame(link, body); };
    events.broken = [this, link](Link::Fault, const std::string& why) { refusePending(link, why); };
    // A link that closes by itself is only forgotten, with no Refuse sent.
    events.closed = [this, link](const std::string&) { dropPending(link); };
    link->setEvents(std::move(events));
}

// Deletes the hello timer so it cannot refuse a link that was admitted or already closed; the link
// itself stays open.
void Peer::dropPending(Link* link)
{
    if (const auto it = pending_.find(link); it != pending_.end()) {
        delete it->second.timer;
        pending_.erase(it);
    }
}

void Peer::refusePending(Link* link, const std::string& why)
{
    // The Refuse goes out before the gentle close, so the stranger learns why.
    link->send(Refuse{clip(why, kMaxReasonLength)});
    dropPending(link);
    link->closeAfterWriting();
}

void Peer::onPendingFrame(Link* link, const QByteArray& body)
{
    // Only a hello or a resume may come first; anything else, unreadable frames included, is
    // refused.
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
    // Watchers take their own way in and never reach the busy or code checks below.
    if (h.watch)
        return admitWatcher(link, h);
    // Busy means a match is going, a link is already adopted, or this side has ended.
    const bool busy = match_ || link_ || outcome_.kind != PeerOutcome::Kind::playing;
    // The code is judged through the lambda, only when the handshake comes to it, so the guess
    // limits count just real code checks.
    const Handshake::Step step = hs_.hello(h, busy, [&] { return codeRefusal(link, h); }, options_.setup);
    if (step.what == Handshake::Step::Do::refuse)
        return refusePending(link, step.why);
    // The joiner's name becomes the second side's.
    options_.setup.name2 = h.name;
    outcome_.peerName = h.name;
    // adoptLink removes the entry from pending_, deleting its hello timer, before the link's
    // events are replaced.
    adoptLink(link);
    lastHeard_.restart();
    // From here the handshake timer bounds how long until the match begins.
    handshake_.start();
    for (const Message& m : step.send)
        send(m);
    emit status(QStringLiteral("%1 joined").arg(QString::fromStdString(h.name)));
}

// Empty when the code is right, otherwise the reason sent back in the Refuse.
std::string Peer::codeRefusal(Link* link, const Hello& h)
{
    const QString from = link->peerKey();
    const std::int64_t now = chatClock_.elapsed();
    bool everyone = false;
    if (const std::int64_t wait = guesses_.waitMs(from, now, everyone); wait > 0) {
        // Rounded up to whole seconds: a wait of 1500 ms reads "2 s", and 1 ms reads "1 s".
        const std::string seconds = std::to_string((wait + 999) / 1000);
        return everyone ? "Too many wrong join codes lately; the host judges none for " + seconds + " s"
                        : "Too many wrong join codes from this address; try again in " + seconds + " s";
    }
    if (sameSecret(h.code, code_)) {
        // A right code wipes that address's count of wrong ones.
        guesses_.right(from);
        return {};
    }
    // The second waitMs call also sets `everyone`, now that this wrong code has been counted.
    if (guesses_.wrong(from, now) || guesses_.waitMs(from, now, everyone) > 0) {
        // The owner is told of guessing only once in this peer's life.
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
    const Handshake::Step step = hs_.resume(r, outcome_.kind == PeerOutcome::Kind::playing, match_.get());
    if (step.what == Handshake::Step::Do::refuse)
        return refusePending(link, step.why);
    // link_ is cleared before the abort, so frames or breaks the old link still reports no longer
    // match link_.
    if (Link* old = link_) {
        link_ = nullptr;
        old->abort();
    }
    adoptLink(link);
    lastHeard_.restart();
    // Digests this side sent before now may have gone down with the old link; resendFrom sends
    // them again.
    match_->digestsLostBefore(match_->held());
    for (const Message& m : step.send)
        send(m);
    ++resumes_;
    abandon_.stop();
    emit status(QStringLiteral("The link is back"));
    // Catches the other side up from the count of bowls it reports holding.
    resendFrom(step.peerHeld);
}

void Peer::adoptLink(Link* link)
{
    dropPending(link);
    link_ = link;
    // The budget counts frames and bytes per second; onLinkFrame refunds the frames that move the
    // match.
    link->setBudget(LinkBudget(options_.door.linkFrames, options_.door.linkBytes));
    Link::Events events;
    events.heard = [this] { onLinkHeard(); };
    events.frame = [this, link](const QByteArray& body) { onLinkFrame(link, body); };
    // A broken link means the other side's frames broke a rule or the budget, and the match stops.
    events.broken = [this](Link::Fault, const std::string& why) {
        fail(why, "Stopped the match: the other side sent " + why);
    };
    events.closed = [this](const std::string&) { onLinkClosed(); };
    link->setEvents(std::move(events));
    // Heartbeat and silence start only with a link; stalled() treats an idle heartbeat as no link
    // to guard.
    heartbeat_.start();
    silence_.start();
    // Restarted so the time before adoption is not taken for a stall.
    lastTurn_.restart();
}

// ---- the link ----

void Peer::onLinkHeard()
{
    if (stalled())
        return;
    // lastHeard_ feeds the abandon clock in linkLost.
    lastHeard_.restart();
    silence_.start();
}

void Peer::onLinkFrame(Link* link, const QByteArray& body)
{
    // Frames from a replaced link, or after the match ended, are dropped.
    if (link != link_ || outcome_.kind != PeerOutcome::Kind::playing)
        return;
    const ReadMessage read = readMessage(body);
    // A malformed chat line does not stop the match; it goes to onBadChat.
    if (!read.message && (read.type == "chat" || read.type == "said"))
        return onBadChat(read.error);
    if (!read.message)
        return fail(read.error, "Stopped the match: the other side sent " + read.error);
    // Counts taken before handling, to tell afterwards whether this frame moved the match.
    const int heldBefore = match_ ? match_->held() : 0;
    const int digestsBefore = match_ ? match_->confirmedCount() : 0;
    // Handling may close or abort the link, so the refund goes through a guarded pointer.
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

void Peer::handle(const Message& m)
{
    auto outOfPlace = [this, &m] {
        const std::string why = std::string("a ") + typeName(m) + " message out of place";
        fail(why, "Stopped the match: the other side sent " + why);
    };
    // Handshake messages go through the handshake, told whether a match already exists.
    if (Handshake::handles(m)) {
        follow(hs_.receive(m, match_ != nullptr), m);
    } else if (const auto* d = std::get_if<Delivery>(&m)) {
        if (!match_)
            return outOfPlace();
        onPeerDelivery(*d);
    } else if (const auto* d = std::get_if<Digest>(&m)) {
        if (!match_)
            return outOfPlace();
        onPeerDigest(*d);
    } else if (std::holds_alternative<Heartbeat>(m)) {
        // Its arrival has already reset the silence.
    } else if (const auto* r = std::get_if<Result>(&m)) {
        // A Result is taken once, and only after this side's match is over.
        if (!match_ || !match_->over() || peerResult_)
            return outOfPlace();
        // A nonzero owed bowl means its digest has not yet come from the other side.
        if (const int owed = match_->digestOwed(); owed != 0) {
            const std::string why = "a result before its digest of bowl " + std::to_string(owed);
            return fail(why, "Stopped the match: the other side sent " + why);
        }
        peerResult_ = *r;
        checkResults();
    } else if (const auto* d = std::get_if<Disagree>(&m)) {
        if (!match_ || peerState_)
            return outOfPlace();
        // Its digest came before its claim: where none differed here, the
        // claim is only a way of breaking the match off.
        if (disagreeSeq_ == 0) {
            const std::string why = "a disagreement where every digest agreed";
            return fail(why, "The other side broke the match off, claiming the two games disagree where every "
                             "digest agreed here");
        }
        peerState_ = d->state;
        // When this side is already waiting, the file is written now; otherwise disagree() writes
        // it on finding peerState_.
        if (disagreeWait_.isActive())
            writeDisagreement();
    } else if (const auto* s = std::get_if<Stop>(&m)) {
        // A disagreement seen here stays one, whatever the other side thinks of it.
        if (disagreeSeq_ != 0)
            return writeDisagreement();
        finish(PeerOutcome::Kind::abandoned, "The other side stopped the match: " + s->reason);
    } else if (const auto* c = std::get_if<Chat>(&m)) {
        onPeerChat(*c);
    } else if (const auto* c = std::get_if<Said>(&m)) {
        onPeerSaid(*c);
    } else {
        outOfPlace();
    }
}

void Peer::follow(const Handshake::Step& step, const Message& m)
{
    using Do = Handshake::Step::Do;
    switch (step.what) {
    case Do::stop:
        return fail(step.why, step.message);
    case Do::refused:
        return finish(PeerOutcome::Kind::refused, step.message);
    case Do::again:
        // The host never had the seed: the hello again, on a new link.
        return linkLost(QString::fromStdString(step.message));
    case Do::welcomed:
        // The welcome carries the setup both sides will play, with this side's name put into it.
        options_.setup = setupOf(std::get<Welcome>(m), options_.name);
        outcome_.peerName = hs_.peerName();
        break;
    case Do::resumed:
        ++resumes_;
        awaitingResumed_ = false;
        abandon_.stop();
        match_->digestsLostBefore(match_->held());
        emit status(QStringLiteral("The link is back"));
        return resendFrom(step.peerHeld);
    case Do::nothing:
    case Do::begin:
    case Do::refuse:
    case Do::admit:
    case Do::resume:
        break;
    }
    for (const Message& out : step.send)
        send(out);
    // The step's messages go first, so the other side has them before this side's first bowl.
    if (step.what == Do::begin)
        beginMatch(step.seed);
}

void Peer::beginMatch(std::uint64_t seed)
{
    handshake_.stop();
    // Both sides build the match from the same setup and seed, so it plays the same on each.
    match_ = std::make_unique<Lockstep>(options_.setup, seed);
    // Saved before the first bowl so even a match with none held can be resumed.
    saveSessionNow();
    if (hall_)
        hall_->begin(*match_);
    emit status(QStringLiteral("The match begins"));
    scheduleTurn();
}

// ---- the lockstep ----

void Peer::onPeerDelivery(const Delivery& d)
{
    // A delivery already held and equal to the one played is a repeat; a different one at a held
    // number goes on to the checks below.
    if (d.seq <= match_->held() && match_->played(d.seq) == d)
        return;  // sent again after a lost link, or twice by the network
    // Nothing is played once the games disagree.
    if (disagreeSeq_ != 0)
        return;  // sent before the other side heard of the disagreement
    // Each bowl waits for the digest of the one before it, so the two games are compared step by
    // step.
    if (const int owed = match_->digestOwed(); owed != 0) {
        const std::string why = "a delivery before its digest of bowl " + std::to_string(owed);
        return fail(why, "Stopped the match: the other side sent " + why);
    }
    // 3 - side() is the other side's number, since sides are 1 and 2.
    const std::string why = match_->refusal(d, 3 - side());
    if (!why.empty())
        return fail(why, "Stopped the match: the other side sent " + why);
    match_->play(d);
    afterPlay(d.seq, true);
}

void Peer::onPeerDigest(const Digest& d)
{
    if (disagreeSeq_ != 0)
        return;  // of bowls played on the other side after the one that differed
    // Confirms the other side's digest against the one computed here for the same bowl.
    switch (match_->confirm(d.seq, d.digest)) {
    case Lockstep::Confirm::unplayed: {
        const std::string why = "a digest of a bowl not yet played";
        return fail(why, "Stopped the match: the other side sent " + why);
    }
    case Lockstep::Confirm::differs:
        return disagree(d.seq);
    case Lockstep::Confirm::same:
        break;
    }
}

// Example: this side holds 7, the other side 5. Bowl 5's digest goes again; for bowls 6 and 7,
// this side's deliveries go, each followed by its digest. A peerHeld of 0 starts at bowl 1.
void Peer::resendFrom(int peerHeld)
{
    if (!match_)
        return;
    // In the order of play: each digest before the next delivery, which the
    // other side takes only once the digest before it is in.
    const int held = match_->held();
    for (int seq = std::max(1, peerHeld); seq <= held; ++seq) {
        if (seq > peerHeld && match_->sideOf(seq) == side())
            send(*match_->played(seq));
        send(Digest{seq, match_->digest(seq)});
    }
    // The Result too, when it was sent before the loss.
    if (resultSent_)
        send(Result{match_->state().Total1, match_->state().Total2, match_->logDigest()});
    scheduleTurn();
}

// Arms the turn timer only when this side is due, the link is up and nothing else stops play; an
// armed timer is left as it is.
void Peer::scheduleTurn()
{
    if (!match_ || outcome_.kind != PeerOutcome::Kind::playing || disagreeSeq_ != 0 || !link_ ||
        match_->sideDue() != side() || turn_.isActive())
        return;
    turn_.start(options_.paceMs);
}

void Peer::bowlNow()
{
    // The same checks again, for anything that changed while the timer ran.
    if (!match_ || outcome_.kind != PeerOutcome::Kind::playing || disagreeSeq_ != 0 || !link_ ||
        match_->sideDue() != side())
        return;
    // A person's side only announces the bowl number due and waits for deliver().
    if (options_.person) {
        emit due(match_->held() + 1);
        return;
    }
    // With no player set, a default Choice is bowled.
    const Choice c = options_.player ? options_.player(match_->state(), side()) : Choice{};
    const std::string why = playOwn(match_->next(c));
    if (!why.empty())
        return fail("this side could not bowl", "This side's own bowl was refused: " + why);
}

// The person's way in; returns why the bowl cannot be played, empty once it is.
std::string Peer::deliver(const Choice& c)
{
    if (!options_.person)
        return "this side's bowls are not a person's";
    if (!match_ || outcome_.kind != PeerOutcome::Kind::playing)
        return "no match is being played";
    if (disagreeSeq_ != 0)
        return "the two games disagree";
    return playOwn(match_->next(c));
}

std::string Peer::playOwn(const Delivery& d)
{
    // Refused before anything changes, so a bad choice leaves the match as it was.
    const std::string why = match_->refusal(d, side());
    if (!why.empty())
        return why;
    // A pending turn would otherwise try to bowl a second time.
    turn_.stop();
    match_->play(d);
    // Kept before it is sent, so a restart never forgets a bowl the other side
    // has. With the link lost it goes when the link is back (resendFrom).
    saveSessionNow();
    send(d);
    afterPlay(d.seq, false);
    return {};
}

// Does nothing once the match has ended.
void Peer::stop(const std::string& reason)
{
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return;
    fail(clip(reason, kMaxReasonLength), "This side stopped the match: " + reason);
}

// `save` is false for this side's own bowls, which playOwn has already saved before sending.
void Peer::afterPlay(int seq, bool save)
{
    if (hall_)
        hall_->played(*match_, seq);
    if (save)
        saveSessionNow();
    // Every bowl, from either side, is followed by its digest.
    send(Digest{seq, match_->digest(seq)});
    emit played(seq);
    // A digest that differed, or an end reached through the hall, stops here.
    if (outcome_.kind != PeerOutcome::Kind::playing || disagreeSeq_ != 0)
        return;
    // Both sides reach the cap on the same bowl and end alike, with nothing to agree.
    if (match_->endsRunOut())
        return finish(PeerOutcome::Kind::abandoned, "No side reached its shots in " +
                                                        std::to_string(green::kMaxEnds) +
                                                        " ends: the match is abandoned");
    if (match_->over())
        sendResultIfOver();
    else
        scheduleTurn();
}

void Peer::sendResultIfOver()
{
    // The Result goes only once, and only after the last bowl.
    if (resultSent_ || !match_->over())
        return;
    send(Result{match_->state().Total1, match_->state().Total2, match_->logDigest()});
    resultSent_ = true;
    checkResults();
}

void Peer::checkResults()
{
    // Both results are needed: this side's sent and the other side's received.
    if (!resultSent_ || !peerResult_)
        return;
    const green::MatchState& s = match_->state();
    // Agreement needs both totals and the log's digest to match.
    if (peerResult_->shots1 == s.Total1 && peerResult_->shots2 == s.Total2 &&
        peerResult_->digest == match_->logDigest())
        finish(PeerOutcome::Kind::agreed,
               "The match ended agreed, " + std::to_string(s.Total1) + "-" + std::to_string(s.Total2));
    else
        finish(PeerOutcome::Kind::differ, "The two sides' results differ: no result is kept");
}

void Peer::disagree(int seq)
{
    // Only the first differing bowl counts; later digests are ignored in onPeerDigest.
    if (disagreeSeq_ != 0)
        return;
    disagreeSeq_ = seq;
    turn_.stop();
    // This side's state goes to the other side, cut to the allowed length.
    send(Disagree{seq, clip(match_->stateText(seq), kMaxStateText)});
    if (peerState_)
        writeDisagreement();
    else
        disagreeWait_.start();
}

// Runs from the wait timer, a Disagree, a Stop or a lost link; the first run finishes the match
// and later ones return at the check below.
void Peer::writeDisagreement()
{
    disagreeWait_.stop();
    if (outcome_.kind != PeerOutcome::Kind::playing || !match_)
        return;
    const std::string message = match_->disagreement(disagreeSeq_);
    std::string text = message + "\n\nThis side (side " + std::to_string(side()) + "):\n" +
                       match_->stateText(disagreeSeq_) + "\nThe other side:\n" +
                       (peerState_ ? *peerState_ : std::string("(not received)\n")) + "\nThe log:\n" +
                       replay::writeMatchText(match_->log());
    // The other side's state is its own words: no terminal escape or other
    // control reaches a reader of the file.
    for (char& c : text)
        if (c != '\n' && (c < ' ' || c > '~'))
            c = '?';
    QString folder = options_.dataFolder.isEmpty() ? QDir::currentPath() : options_.dataFolder;
    QDir().mkpath(folder);
    // Local time to the second and the side number keep the two sides' files apart even in one
    // folder.
    const QString path = QDir(folder).filePath(
        QStringLiteral("network-disagreement-%1-side%2.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
            .arg(side()));
    // QSaveFile writes aside and puts the file in place only on commit, so a failed write leaves
    // no half file.
    QSaveFile f(path);
    std::string where;
    if (f.open(QIODevice::WriteOnly) && f.write(text.data(), static_cast<qint64>(text.size())) >= 0 &&
        f.commit()) {
        outcome_.file = path.toStdString();
        where = "; both states and the log are in " + outcome_.file;
    } else {
        where = "; the file of both states could not be written: " + f.errorString().toStdString();
    }
    finish(PeerOutcome::Kind::disagreed, message + where);
}

// ---- the link's life ----

void Peer::connectToHost()
{
    // Only a joiner with no link, still playing, dials.
    if (options_.host || link_ || outcome_.kind != PeerOutcome::Kind::playing)
        return;
    Link* link = place_->dial(this);
    Link::Events events;
    events.up = [this, link] {
        // A dial that comes up after another link was adopted, or after the end, is aborted.
        if (link_ || outcome_.kind != PeerOutcome::Kind::playing)
            return link->abort();
        retry_.stop();
        adoptLink(link);
        // Set when a resume or a pending seed is awaited from the host.
        awaitingResumed_ = match_ || hs_.seedPending();
        // The opening is a hello or, with a match, a resume giving the bowls held.
        send(hs_.opening(match_ != nullptr, match_ ? match_->held() : 0));
    };
    // Closing before coming up ends the match only when nothing from the host is still owed;
    // otherwise retry and handshake timers keep trying.
    events.closed = [this](const std::string& why) {
        // One that may hold our seed is tried until the handshake's time is up.
        if (!match_ && !hs_.welcomed() && !hs_.seedPending())
            finish(PeerOutcome::Kind::abandoned, "Cannot reach the host: " + why);
    };
    link->setEvents(std::move(events));
}

// Called from each heartbeat and each sign of the link; the gap is the time since the previous
// call. With lostMs 15000, a gap of 20000 ms means this side was frozen, and the link is taken as
// lost.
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
    // After the end a lost link means nothing.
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
    // Before the match the handshake decides whether a joiner may try again.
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
    // With the games disagreeing, the other side's state will not come now.
    if (disagreeSeq_ != 0)
        return writeDisagreement();
    emit status(QStringLiteral("The link is lost (%1); waiting for %2").arg(why, awaited()));
    // Counted from the same silence on both sides: a side that was itself
    // stopped has used up what the other side has already waited.
    if (!abandon_.isActive()) {
        // Example: abandonMs 300000, lostMs 15000, last heard 40000 ms ago: silent is 25000, and
        // the abandon timer gets 275000 ms.
        const qint64 silent = std::max<qint64>(0, lastHeard_.elapsed() - options_.times.lostMs);
        abandon_.start(static_cast<int>(std::max<qint64>(0, options_.times.abandonMs - silent)));
    }
    // Only a joiner redials; the host waits at its door.
    if (!options_.host && !retry_.isActive())
        retry_.start();
}

QString Peer::awaited() const
{
    // The other side's number, 3 less this side's.
    const int other = 3 - side();
    QString who = QStringLiteral("%1 (side %2)").arg(QString::fromStdString(outcome_.peerName)).arg(other);
    if (match_ && match_->sideDue() == other)
        who += QStringLiteral(", who bowls next");
    return who;
}

void Peer::fail(const std::string& reasonToPeer, const std::string& message)
{
    if (link_) {
        link_->send(Stop{clip(reasonToPeer, kMaxReasonLength)});
        // Flushed now, since finish closes the link right after.
        link_->flush();
    }
    finish(PeerOutcome::Kind::abandoned, message);
}

void Peer::finish(PeerOutcome::Kind kind, const std::string& message)
{
    // Only the first end counts; every later call returns here.
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return;
    outcome_.kind = kind;
    outcome_.message = message;
    outcome_.finishedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate).toStdString();
    if (match_) {
        outcome_.shots1 = match_->state().Total1;
        outcome_.shots2 = match_->state().Total2;
        outcome_.digest = match_->logDigest();
        outcome_.log = match_->log();
    }
    // All seven timers stop, so none acts on an ended match.
    for (QTimer* t : {&heartbeat_, &silence_, &abandon_, &retry_, &handshake_, &turn_, &disagreeWait_})
        t->stop();
    // A match that ended needs no resuming; one that stopped is over too.
    // Its owner may want the session until the record holds the match.
    if (!options_.sessionFile.isEmpty() && match_ && kind != PeerOutcome::Kind::refused) {
        if (options_.sessionKeptAtEnd)
            saveSessionNow();
        else
            QFile::remove(options_.sessionFile);
    }
    if (place_ && options_.host)
        place_->stopListening();
    if (hall_) {
        std::optional<Result> agreed;
        if (kind == PeerOutcome::Kind::agreed)
            agreed = Result{outcome_.shots1, outcome_.shots2, outcome_.digest};
        hall_->end(agreed, message);
    }
    // With a link, the end waits for the gentle close; without one, finishedIfClosed runs from the
    // event loop, after the caller has returned.
    if (Link* old = link_) {
        link_ = nullptr;
        closeAtEnd(old);
    } else {
        QTimer::singleShot(0, this, &Peer::finishedIfClosed);
    }
}

// The last frames (a Stop or a Result) must reach the other side: the link
// closes gently, and the peer is finished once it has.
void Peer::closeAtEnd(Link* link)
{
    // Kept so the destructor can abort a link still closing.
    closing_ = link;
    link->closeGently(options_.times.closingMs, [this] {
        closing_ = nullptr;
        finishedIfClosed();
    });
}

void Peer::send(const Message& m)
{
    // Without a link a message is dropped; resendFrom sends what matters once the link is back.
    if (link_)
        link_->send(m);
}

// The whole session is written again each time, with every delivery held.
void Peer::saveSessionNow()
{
    if (options_.sessionFile.isEmpty() || !match_)
        return;
    Session s;
    s.host = options_.host;
    s.address = options_.address.toStdString();
    // The host keeps the port it listens on, the joiner the port it dials.
    s.port = options_.host ? port_ : options_.port;
    s.code = code_;
    s.token = hs_.token();
    s.setup = options_.setup;
    s.seed = match_->seed();
    for (int seq = 1; seq <= match_->held(); ++seq)
        s.deliveries.push_back(*match_->played(seq));
    s.savedAt = QDateTime::currentMSecsSinceEpoch();
    s.allowWatchers = options_.allowWatchers;
    // Set once the match has ended, so start refuses to resume it.
    s.ended = endedWord(outcome_.kind);
    s.finishedAt = outcome_.finishedAt;
    if (const std::string err = saveSession(options_.sessionFile, s); !err.empty())
        emit status(QStringLiteral("The session could not be kept: %1").arg(QString::fromStdString(err)));
}

}  // namespace kestamo::net
