/*
 * Peer plays one side of a networked match. start() either resumes a saved session or makes a join
 * code, then listens as host through its place or dials as joiner. A set of timers drives
 * heartbeats, silence, abandonment, redialling, the handshake limit, turns and disagreement.
 * finish() settles the outcome once: it stops every timer, keeps or removes the session file, and
 * closes the link gently. saveSessionNow() writes what a restart needs: the place, the token, the
 * setup, the seed and every delivery held.
 */
#include "net/peer/Peer.h"

#include <QDateTime>
#include <QFile>

#include "net/link/TcpLink.h"

#ifndef KESTAMO_VERSION
// The version given in the hello when the build defines none.
#define KESTAMO_VERSION "0"
#endif

namespace kestamo::net {

// Cuts to at most `most` bytes: a 300-byte string with `most` 200 keeps its first 200 bytes.
std::string Peer::clip(std::string s, std::size_t most)
{
    if (s.size() > most)
        s.resize(most);
    return s;
}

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
    chatClock_.start();
    lastHeard_.start();
    lastTurn_.start();
    // The side's own name fills its slot in the setup: the host is name1, the joiner name2.
    if (options_.host)
        options_.setup.name1 = options_.name;
    else
        options_.setup.name2 = options_.name;
    heartbeat_.setInterval(options_.times.heartbeatMs);
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        if (stalled())
            return;
        // Sends how many deliveries this side holds, or 0 before any match exists.
        send(Heartbeat{match_ ? match_->held() : 0});
        // The session's age counts from the last sign of life, not the last
        // bowl; marking it costs no write. Gone or not markable: written whole.
        if (!options_.sessionFile.isEmpty() && match_ && !touchSession(options_.sessionFile).empty())
            saveSessionNow();
    });
    silence_.setSingleShot(true);
    silence_.setInterval(options_.times.lostMs);
    connect(&silence_, &QTimer::timeout, this, [this] {
        // Fires only if nothing restarts it within lostMs; with lostMs 10000 the reason reads "no
        // word for 10 s".
        linkLost(QStringLiteral("no word for %1 s").arg(options_.times.lostMs / 1000));
    });
    abandon_.setSingleShot(true);
    abandon_.setInterval(options_.times.abandonMs);
    connect(&abandon_, &QTimer::timeout, this, [this] {
        // Told at once where a link still reaches the other side (a frozen
        // host reads it when it wakes), so it waits no longer than this side.
        const std::string waited = std::to_string(options_.times.abandonMs / 1000) + " s";
        // Integer division: an abandonMs of 90000 reads as "90 s".
        fail("no word from you for " + waited + ": the match is abandoned",
             "No word from the other side for " + waited + ": the match is abandoned");
    });
    retry_.setInterval(options_.times.retryMs);
    connect(&retry_, &QTimer::timeout, this, &Peer::connectToHost);
    handshake_.setSingleShot(true);
    handshake_.setInterval(options_.times.handshakeMs);
    connect(&handshake_, &QTimer::timeout, this, [this] {
        // Once a match exists, the handshake limit no longer applies.
        if (match_)
            return;
        const std::string why =
            "the handshake took longer than " + std::to_string(options_.times.handshakeMs / 1000) + " s";
        // A host drops only this link and goes on listening; a joiner gives up the whole match.
        if (options_.host) {
            if (link_)
                link_->send(Stop{why});
            linkLost(QString::fromStdString(why));
        } else {
            fail(why, "The match could not begin: " + why);
        }
    });
    turn_.setSingleShot(true);
    connect(&turn_, &QTimer::timeout, this, &Peer::bowlNow);
    disagreeWait_.setSingleShot(true);
    disagreeWait_.setInterval(options_.times.disagreeWaitMs);
    connect(&disagreeWait_, &QTimer::timeout, this, &Peer::writeDisagreement);
}

Peer::~Peer()
{
    // The links die with this peer, and none may reach it while its members are going.
    if (place_ && options_.host)
        place_->stopListening();
    // Links still waiting for their hello are aborted, so they tell this peer nothing more.
    for (auto& [link, p] : pending_)
        if (p.link)
            p.link->abort();
    for (Link* link : {link_.data(), closing_.data()})
        if (link)
            link->abort();
}

std::string endedWord(PeerOutcome::Kind kind)
{
    // Playing and refused give an empty word, and start() resumes only a session whose ended word
    // is empty.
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

std::string Peer::start()
{
    std::optional<Session> resumed;
    if (!options_.sessionFile.isEmpty() && QFile::exists(options_.sessionFile)) {
        // A file that exists but cannot be read stops start() with the read error.
        SessionRead read = loadSession(options_.sessionFile);
        if (!read.session)
            return read.error;
        const qint64 age = QDateTime::currentMSecsSinceEpoch() - read.session->savedAt;
        // A session saved 100000 ms ago is refused when abandonMs is 90000.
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
        hs_.resumeFrom(resumed->token);
        code_ = resumed->code;
        options_.setup = resumed->setup;
        options_.port = resumed->port;
        // Only a joiner takes back the address it dials; a host listens instead.
        if (!options_.host)
            options_.address = QString::fromStdString(resumed->address);
        options_.allowWatchers = resumed->allowWatchers;
        RebuiltMatch rebuilt = rebuildMatch(*resumed);
        if (!rebuilt.match)
            return options_.sessionFile.toStdString() + ": " + rebuilt.error;
        match_ = std::move(rebuilt.match);
        outcome_.peerName = options_.host ? options_.setup.name2 : options_.setup.name1;
        // Nothing has been heard yet from the other side, so the abandonment clock runs from the
        // resume.
        abandon_.start(options_.times.abandonMs);
    } else if (options_.host) {
        code_ = makeJoinCode();
        hs_.host();
    }
    if (!options_.place)
        options_.place = std::make_shared<TcpPlace>(options_.listen, options_.address, options_.port);
    place_ = options_.place;
    if (options_.host) {
        setUpWatchers();
        place_->offer(options_.setup, code_, options_.allowWatchers);
        if (const std::string why = place_->listen(this, [this](Link* link) { onIncoming(link); }); !why.empty())
            return why;
        // Takes the port the place reports after listening, which is the bound one when 0 was
        // asked.
        port_ = place_->port();
        // A resumed host saves at once, so the session holds the port it now listens on.
        if (match_)
            saveSessionNow();
        emit listening(port_, QString::fromStdString(code_));
    } else {
        port_ = options_.port;
        // A resuming joiner redials every retryMs; a new joiner is held to the handshake limit
        // instead.
        if (match_)
            retry_.start();
        else
            handshake_.start();
        connectToHost();
    }
    return {};
}

void Peer::fail(const std::string& reasonToPeer, const std::string& message)
{
    if (link_) {
        // The Stop is sent and flushed before finish() closes the link gently.
        link_->send(Stop{clip(reasonToPeer, kMaxReasonLength)});
        link_->flush();
    }
    finish(PeerOutcome::Kind::abandoned, message);
}

void Peer::finish(PeerOutcome::Kind kind, const std::string& message)
{
    // Only the first ending counts; each later call to finish() does nothing.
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
    // Stopping every timer means none fires into a match that has ended.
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
        // The hall gets a result only when both sides agreed; any other ending passes none.
        if (kind == PeerOutcome::Kind::agreed)
            agreed = Result{outcome_.shots1, outcome_.shots2, outcome_.digest};
        hall_->end(agreed, message);
    }
    if (Link* old = link_) {
        // link_ is cleared first, so nothing more is sent through the closing link. Without a
        // link, the finish check runs on a later turn.
        link_ = nullptr;
        closeAtEnd(old);
    } else {
        QTimer::singleShot(0, this, &Peer::finishedIfClosed);
    }
}

// The last frames (a Stop or a Result) must reach the other side: the link
// closes gently, and the peer is finished once it has.
void Peer::saveSessionNow()
{
    if (options_.sessionFile.isEmpty() || !match_)
        return;
    Session s;
    s.host = options_.host;
    // An account found again by name is kept as a typed address is, with
    // no port: it is no host to dial.
    const std::string named = place_ ? place_->peerAddress() : std::string();
    // A typed address wins; otherwise the account the place names is kept.
    s.address = options_.address.isEmpty() ? named : options_.address.toStdString();
    // A host keeps the port it listens on, a joiner the typed port; for a named account the port
    // is 0.
    s.port = options_.host ? port_ : named.empty() ? options_.port : 0;
    s.code = code_;
    s.token = hs_.token();
    s.setup = options_.setup;
    s.seed = match_->seed();
    // Deliveries are stored in order from 1 through held(), ready to be rebuilt.
    for (int seq = 1; seq <= match_->held(); ++seq)
        s.deliveries.push_back(*match_->played(seq));
    // start() measures the session's age from this.
    s.savedAt = QDateTime::currentMSecsSinceEpoch();
    s.allowWatchers = options_.allowWatchers;
    s.ended = endedWord(outcome_.kind);
    s.finishedAt = outcome_.finishedAt;
    if (const std::string err = saveSession(options_.sessionFile, s); !err.empty())
        emit status(QStringLiteral("The session could not be kept: %1").arg(QString::fromStdString(err)));
}

std::optional<record::MatchRow> recordRowOf(const Peer& peer, std::string finishedAt)
{
    const Lockstep* m = peer.match();
    // Needs the match and the outcome's log, which finish() fills from the match.
    if (!m || !peer.outcome().log)
        return std::nullopt;
    return recordRowOf(*m, peer.side(), endedWord(peer.outcome().kind), std::move(finishedAt));
}

}  // namespace kestamo::net
