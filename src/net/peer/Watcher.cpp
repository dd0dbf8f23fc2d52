/*
 * Follows a host's match as a watcher by replaying it here and checking each bowl against the
 * host's digest. start dials and, once the link is up, sends a Hello; every frame then goes
 * through onFrame to handle. A Watching reply admits it and gives the setup, Begin gives the
 * second name and seed and makes the Lockstep, then each Delivery is checked and played and each
 * host Digest stored and compared. Heartbeat, silence and handshake timers run alongside. finish
 * is the one way out: it records the outcome once, stops the timers, closes the link and queues
 * finished.
 */
#include "net/peer/Watcher.h"

#include <cstdlib>

#include "net/link/TcpLink.h"

#ifndef KESTAMO_VERSION
#define KESTAMO_VERSION "0"
#endif

namespace kestamo::net {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

Watcher::Watcher(WatcherOptions options, QObject* parent)
    : QObject(parent), options_(std::move(options)), ownChat_(options_.times.chatWindowMs)
{
    // One clock for this side's chat limit, the per-speaker limits and the drop notices, all in ms
    // since construction.
    chatClock_.start();
    heartbeat_.setInterval(options_.times.heartbeatMs);
    // Carries the count of bowls held here, 0 before Begin.
    connect(&heartbeat_, &QTimer::timeout, this, [this] {
        if (link_)
            link_->send(Heartbeat{match_ ? match_->held() : 0});
    });
    silence_.setSingleShot(true);
    silence_.setInterval(options_.times.lostMs);
    connect(&silence_, &QTimer::timeout, this, [this] {
        // Integer seconds: a lostMs of 15500 is reported as 15 s.
        finish(WatchOutcome::Kind::lost,
               "No word from the host for " + std::to_string(options_.times.lostMs / 1000) + " s");
    });
    handshake_.setSingleShot(true);
    handshake_.setInterval(options_.times.handshakeMs);
    connect(&handshake_, &QTimer::timeout, this, [this] {
        finish(WatchOutcome::Kind::lost, "The host did not answer within " +
                                             std::to_string(options_.times.handshakeMs / 1000) + " s");
    });
}

Watcher::~Watcher()
{
    // link_ is a QPointer, so a link already deleted reads as null here.
    if (link_)
        link_->abort();
}

std::string Watcher::start()
{
    // A refusal here comes before any link is dialled or timer started.
    if (!goodName(options_.name))
        return "a watcher's name is " + green::nameRuleWords(kMaxNameLength);
    // Where a place hands over the code with its invitation, none is typed.
    if (!options_.place && !goodJoinCode(options_.code))
        return "the join code is the six characters the host shows";
    std::shared_ptr<LinkPlace> place = options_.place;
    // With no place given, the link is TCP to the address and port in the options.
    if (!place)
        place = std::make_shared<TcpPlace>(QHostAddress(), options_.address, options_.port);
    link_ = place->dial(this);
    Link::Events events;
    events.up = [this] {
        // A code the link offers takes the place of the typed one.
        const std::string offered = link_->offeredCode();
        Hello h{kProtocolVersion, KESTAMO_VERSION, rulesDigest(), options_.name,
                offered.empty() ? options_.code : offered, true};
        link_->send(h);
        // Heartbeats and the silence watch start only with the link up; the handshake timer
        // started below covers the dial and the wait for Watching.
        heartbeat_.start();
        silence_.start();
    };
    events.heard = [this] { silence_.start(); };
    events.frame = [this](const QByteArray& body) { onFrame(body); };
    // A fault seen on the link ends as ended; a plain close ends as lost.
    events.broken = [this](Link::Fault, const std::string& why) {
        finish(WatchOutcome::Kind::ended, "The host sent " + why);
    };
    events.closed = [this](const std::string& error) {
        finish(WatchOutcome::Kind::lost,
               error.empty() ? std::string("The host closed the link") : "Cannot reach the host: " + error);
    };
    link_->setEvents(std::move(events));
    handshake_.start();
    return {};
}

std::string Watcher::sendChat(const std::string& text)
{
    if (const std::string why = chatRefusal(text); !why.empty())
        return why;
    // The text is judged first, so a bad line gets its own reason even when not watching.
    if (outcome_.kind != WatchOutcome::Kind::watching || !admitted_ || !link_)
        return "Not watching a match; nobody hears the line";
    const std::int64_t now = chatClock_.elapsed();
    // The wait rounds up to whole seconds and is at least 1: waitMs 1001 gives (1001 + 999) / 1000
    // = 2 s, waitMs 0 gives 1 s.
    if (!ownChat_.take(now))
        return "At most " + std::to_string(kChatLines) + " lines in " + std::to_string(kChatWindowMs / 1000) +
               " s; wait " + std::to_string(std::max<std::int64_t>(1, (ownChat_.waitMs(now) + 999) / 1000)) + " s";
    link_->send(Chat{text});
    // The host passes a watcher's line to everyone but its sender, so it is shown here at once.
    emit chat(QStringLiteral("%1 (watching)").arg(q(options_.name)), q(text));
    return {};
}

void Watcher::stop(const std::string& message)
{
    finish(WatchOutcome::Kind::left, message);
}

void Watcher::onFrame(const QByteArray& body)
{
    // Frames after finish are ignored.
    if (outcome_.kind != WatchOutcome::Kind::watching)
        return;
    const ReadMessage read = readMessage(body);
    // An unreadable chat line costs only that line; a notice shows only when drop returns a count
    // above zero.
    if (!read.message && read.type == "said") {
        const int n = badDropped_.drop(chatClock_.elapsed());
        if (n == 1)
            emit status(QStringLiteral("A line of chat was dropped: %1").arg(q(read.error)));
        else if (n > 1)
            emit status(QStringLiteral("%1 lines of chat were dropped; the last: %2")
                            .arg(QString::number(n), q(read.error)));
        return;
    }
    // Any other unreadable frame ends the watching.
    if (!read.message)
        return finish(WatchOutcome::Kind::ended, "The host sent " + read.error);
    // The match so far comes at once to one who joins late: its bowls and
    // digests are paced by the match, not a flood.
    if (link_ && (std::holds_alternative<Delivery>(*read.message) || std::holds_alternative<Digest>(*read.message)))
        link_->refund(body.size());
    handle(*read.message);
}

void Watcher::handle(const Message& m)
{
    auto outOfPlace = [this, &m] {
        finish(WatchOutcome::Kind::ended, std::string("The host sent a ") + typeName(m) + " message out of place");
    };
    if (const auto* r = std::get_if<Refuse>(&m)) {
        // Refuse and Watching are taken only before admission.
        if (admitted_)
            return outOfPlace();
        finish(WatchOutcome::Kind::refused, "The host refused: " + r->reason);
    } else if (const auto* w = std::get_if<Watching>(&m)) {
        if (admitted_)
            return outOfPlace();
        admitted_ = true;
        handshake_.stop();
        // The second name stays empty until Begin.
        setup_ = {w->format, w->shots, w->interact, w->rink, w->colour1, w->colour2, w->name, {}};
        emit status(QStringLiteral("Watching %1's match").arg(q(w->name)));
    } else if (const auto* b = std::get_if<Begin>(&m)) {
        // Begin is taken once, and only after Watching.
        if (!admitted_ || match_)
            return outOfPlace();
        setup_.name2 = b->name;
        // The seed comes as hex text; base 16 reads it back, so "00000000000000ff" gives 255.
        match_ = std::make_unique<Lockstep>(setup_, std::strtoull(b->seed.c_str(), nullptr, 16));
        emit status(QStringLiteral("%1 against %2").arg(q(setup_.name1), q(setup_.name2)));
        emit begun();
    } else if (const auto* d = std::get_if<Delivery>(&m)) {
        if (!match_)
            return outOfPlace();
        onDelivery(*d);
    } else if (const auto* d = std::get_if<Digest>(&m)) {
        // A digest is taken only for a bowl already played here, and once per bowl; a second for
        // the same bowl ends the watching.
        if (!match_ || d->seq > match_->held() || hostDigests_.count(d->seq))
            return outOfPlace();
        hostDigests_[d->seq] = d->digest;
        compare(d->seq);
    } else if (std::holds_alternative<Heartbeat>(m)) {
        // Its arrival has already reset the silence.
    } else if (const auto* c = std::get_if<Said>(&m)) {
        // The suffix keeps a watcher and a player of the same name under separate limits.
        const QString name = c->watcher ? QStringLiteral("%1 (watching)").arg(q(c->name)) : q(c->name);
        // Each speaker gets a limit of its own on its first line.
        auto [it, fresh] = heard_.try_emplace(name.toStdString(), options_.times.chatWindowMs);
        if (!it->second.take(chatClock_.elapsed())) {
            auto [notices, first] = heardDropped_.try_emplace(name.toStdString(), options_.times.chatWindowMs);
            if (const int n = notices->second.drop(chatClock_.elapsed()); n > 0)
                emit status(QStringLiteral("%1 sent more than %2 lines in %3 s; %4")
                                .arg(name)
                                .arg(kChatLines)
                                .arg(kChatWindowMs / 1000)
                                .arg(QString::fromStdString(DropNotices::words(n))));
            return;
        }
        emit chat(name, q(c->text));
    } else if (const auto* r = std::get_if<Result>(&m)) {
        if (!match_)
            return outOfPlace();
        const green::MatchState& s = match_->state();
        // Agreed only if the match here is over and both totals and the log digest match; a Result
        // before the end here counts as disagreement.
        if (match_->over() && r->shots1 == s.Total1 && r->shots2 == s.Total2 && r->digest == match_->logDigest())
            finish(WatchOutcome::Kind::agreed, "The match ended agreed, " + std::to_string(s.Total1) + "-" +
                                                   std::to_string(s.Total2) + ", as watched");
        else
            finish(WatchOutcome::Kind::disagreed, "The players' result differs from the match watched");
    } else if (const auto* s = std::get_if<Stop>(&m)) {
        finish(WatchOutcome::Kind::ended, "The match ended without a result: " + s->reason);
    } else {
        outOfPlace();
    }
}

void Watcher::onDelivery(const Delivery& d)
{
    // Whose turn it is comes from this replay, not from the host.
    const std::string why = match_->refusal(d, match_->sideDue());
    if (!why.empty())
        return finish(WatchOutcome::Kind::disagreed, "The host sent a bowl these rules refuse: " + why);
    match_->play(d);
    emit played(d.seq);
    compare(d.seq);
}

void Watcher::compare(int seq)
{
    const auto kept = hostDigests_.find(seq);
    // Nothing happens unless a host digest and the bowl played here both exist and they differ.
    if (kept == hostDigests_.end() || seq > match_->held() || kept->second == match_->digest(seq))
        return;
    // The bowl's end and slot name the place where the two games part.
    const Delivery d = *match_->played(seq);
    finish(WatchOutcome::Kind::disagreed, "The match watched disagrees with the host's at end " +
                                              std::to_string(d.end) + ", bowl " + std::to_string(d.slot));
}

void Watcher::finish(WatchOutcome::Kind kind, const std::string& message)
{
    // The first call wins; a later one, such as the link closing after it, changes nothing.
    if (outcome_.kind != WatchOutcome::Kind::watching)
        return;
    outcome_.kind = kind;
    outcome_.message = message;
    // Without a begun match the shots stay 0 and the digest empty.
    if (match_) {
        outcome_.shots1 = match_->state().Total1;
        outcome_.shots2 = match_->state().Total2;
        outcome_.digest = match_->logDigest();
    }
    heartbeat_.stop();
    silence_.stop();
    handshake_.stop();
    if (Link* link = link_) {
        // Cleared before closing, so heartbeat and chat find no link from here on.
        link_ = nullptr;
        link->closeAfterWriting();
    }
    // Queued, so slots of finished run after the caller of finish, often a link event, has
    // returned.
    QTimer::singleShot(0, this, &Watcher::finished);
}

}  // namespace kestamo::net
