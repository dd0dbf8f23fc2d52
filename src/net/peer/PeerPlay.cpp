// The match between the two sides: the handshake's decisions carried out,
// the lockstep, the result and a disagreement written down.
#include "net/peer/Peer.h"

#include <QDateTime>
#include <QDir>
#include <QSaveFile>

#include "replay/MatchFile.h"

namespace kestamo::net {

void Peer::handle(const Message& m)
{
    auto outOfPlace = [this, &m] {
        const std::string why = std::string("a ") + typeName(m) + " message out of place";
        fail(why, "Stopped the match: the other side sent " + why);
    };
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
        if (!match_ || !match_->over() || peerResult_)
            return outOfPlace();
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
    if (step.what == Do::begin)
        beginMatch(step.seed);
}

void Peer::beginMatch(std::uint64_t seed)
{
    handshake_.stop();
    match_ = std::make_unique<Lockstep>(options_.setup, seed);
    saveSessionNow();
    if (hall_)
        hall_->begin(*match_);
    emit status(QStringLiteral("The match begins"));
    scheduleTurn();
}

// ---- the lockstep ----

void Peer::onPeerDelivery(const Delivery& d)
{
    if (d.seq <= match_->held() && match_->played(d.seq) == d)
        return;  // sent again after a lost link, or twice by the network
    if (disagreeSeq_ != 0)
        return;  // sent before the other side heard of the disagreement
    if (const int owed = match_->digestOwed(); owed != 0) {
        const std::string why = "a delivery before its digest of bowl " + std::to_string(owed);
        return fail(why, "Stopped the match: the other side sent " + why);
    }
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
    if (resultSent_)
        send(Result{match_->state().Total1, match_->state().Total2, match_->logDigest()});
    scheduleTurn();
}

void Peer::scheduleTurn()
{
    if (!match_ || outcome_.kind != PeerOutcome::Kind::playing || disagreeSeq_ != 0 || !link_ ||
        match_->sideDue() != side() || turn_.isActive())
        return;
    turn_.start(options_.paceMs);
}

void Peer::bowlNow()
{
    if (!match_ || outcome_.kind != PeerOutcome::Kind::playing || disagreeSeq_ != 0 || !link_ ||
        match_->sideDue() != side())
        return;
    if (options_.person) {
        emit due(match_->held() + 1);
        return;
    }
    const Choice c = options_.player ? options_.player(match_->state(), side()) : Choice{};
    const std::string why = playOwn(match_->next(c));
    if (!why.empty())
        return fail("this side could not bowl", "This side's own bowl was refused: " + why);
}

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
    const std::string why = match_->refusal(d, side());
    if (!why.empty())
        return why;
    turn_.stop();
    match_->play(d);
    // Kept before it is sent, so a restart never forgets a bowl the other side
    // has. With the link lost it goes when the link is back (resendFrom).
    saveSessionNow();
    send(d);
    afterPlay(d.seq, false);
    return {};
}

void Peer::stop(const std::string& reason)
{
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return;
    fail(clip(reason, kMaxReasonLength), "This side stopped the match: " + reason);
}

void Peer::afterPlay(int seq, bool save)
{
    if (hall_)
        hall_->played(*match_, seq);
    if (save)
        saveSessionNow();
    send(Digest{seq, match_->digest(seq)});
    emit played(seq);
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
    if (resultSent_ || !match_->over())
        return;
    send(Result{match_->state().Total1, match_->state().Total2, match_->logDigest()});
    resultSent_ = true;
    checkResults();
}

void Peer::checkResults()
{
    if (!resultSent_ || !peerResult_)
        return;
    const green::MatchState& s = match_->state();
    if (peerResult_->shots1 == s.Total1 && peerResult_->shots2 == s.Total2 &&
        peerResult_->digest == match_->logDigest())
        finish(PeerOutcome::Kind::agreed,
               "The match ended agreed, " + std::to_string(s.Total1) + "-" + std::to_string(s.Total2));
    else
        finish(PeerOutcome::Kind::differ, "The two sides' results differ: no result is kept");
}

void Peer::disagree(int seq)
{
    if (disagreeSeq_ != 0)
        return;
    disagreeSeq_ = seq;
    turn_.stop();
    send(Disagree{seq, clip(match_->stateText(seq), kMaxStateText)});
    if (peerState_)
        writeDisagreement();
    else
        disagreeWait_.start();
}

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
    const QString path = QDir(folder).filePath(
        QStringLiteral("network-disagreement-%1-side%2.txt")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")))
            .arg(side()));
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

}  // namespace kestamo::net
