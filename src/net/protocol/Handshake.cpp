/*
 * Runs the seed handshake of a network match as a state machine with no link under it. The joiner
 * sends opening(), and the host answers with hello() (a welcome and its commitment, or a refusal)
 * or with resume(). Every later message goes through receive(), which checks it against the flags
 * welcomed_ and revealed_ and the strings nonce_, peerCommit_ and peerNonce_. It returns a Step:
 * the messages to send and what the peer must do. Each side reveals its nonce only once it holds
 * the other's commitment, and both then derive the same seed. lostBeforeBegin() and forgetSeed()
 * roll this state back so that a new link can start again.
 */
#include "net/protocol/Handshake.h"

#include <openssl/crypto.h>

namespace kestamo::net {

namespace {

// Links a joiner opens before the seed is agreed, the first included.
constexpr int kHandshakeTries = 3;

// `why` goes to the other side in Stop; `message` is shown to this side's person.
Handshake::Step stopWith(const std::string& why, const std::string& message)
{
    Handshake::Step s;
    s.what = Handshake::Step::Do::stop;
    s.why = why;
    s.message = message;
    return s;
}

Handshake::Step refuseWith(const std::string& why)
{
    Handshake::Step s;
    s.what = Handshake::Step::Do::refuse;
    s.why = why;
    return s;
}

}  // namespace

bool sameSecret(const std::string& a, const std::string& b)
{
    // CRYPTO_memcmp needs buffers of equal length, so the sizes are compared first; strings of
    // different lengths are unequal without any byte comparison.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

std::string doorRefusal(const Hello& h, const std::string& version)
{
    // Checked in order: protocol, then program version, then rules digest. The first mismatch is
    // returned, and the empty string means the hello may come in.
    if (h.protocol != kProtocolVersion)
        return "The host speaks protocol " + std::to_string(kProtocolVersion) + "; this speaks " +
               std::to_string(h.protocol);
    if (h.version != version)
        return "The host plays Kestamo " + version + "; this is " + h.version;
    if (h.rules != rulesDigest())
        return "The host's rules differ from this program's";
    return {};
}

Handshake::Handshake(bool host, Hello own, std::function<std::string(int bytes)> random)
    : host_(host), own_(std::move(own)), random_(std::move(random))
{
}

void Handshake::host()
{
    // random_ takes a byte count and gives hex, two characters per byte, so halving
    // kTokenHexLength yields a token of kTokenHexLength characters.
    token_ = random_(kTokenHexLength / 2);
}

void Handshake::resumeFrom(const std::string& token)
{
    token_ = token;
    welcomed_ = revealed_ = begun_ = true;
}

Message Handshake::opening(bool hasMatch, int held, const std::string& code) const
{
    if (hasMatch)
        return Resume{token_, held};
    if (seedPending_)
        return Resume{token_, 0};
    Hello h = own_;
    if (!code.empty())
        h.code = code;
    return h;
}

Handshake::Step Handshake::hello(const Hello& h, bool busy, const std::function<std::string()>& codeRefusal,
                                 const MatchSetup& setup)
{
    // Busy is checked first, and the code check last, so the code is only asked about when nothing
    // else refuses.
    if (busy)
        return refuseWith("The host is already playing");
    if (std::string why = doorRefusal(h, own_.version); !why.empty())
        return refuseWith(why);
    if (std::string why = codeRefusal ? codeRefusal() : std::string(); !why.empty())
        return refuseWith(why);
    peerName_ = h.name;
    welcomed_ = true;
    MatchSetup agreed = setup;
    agreed.name2 = h.name;
    Step s = commit();
    s.send.insert(s.send.begin(), welcomeOf(agreed, own_.version, token_));
    s.what = Step::Do::admit;
    return s;
}

Handshake::Step Handshake::resume(const Resume& r, bool playing, const Lockstep* match) const
{
    // No match, not playing and a wrong token all get the same refusal. Example for the bound
    // below: host held 10 with side 2 due allows up to 12; with side 1 due, up to 10.
    if (!match || !playing || !sameSecret(r.token, token_))
        return refuseWith("This is not the match the host is playing");
    // The joiner may be ahead by its own bowls the lost link did not bring:
    // two at most, the last of an end and the first of the next.
    if (r.held > match->held() + (match->sideDue() == 2 ? 2 : 0))
        return refuseWith("The joiner holds " + std::to_string(r.held) + " deliveries; the host has played " +
                          std::to_string(match->held()));
    Step s;
    s.what = Step::Do::resume;
    s.peerHeld = r.held;
    // A joiner holding nothing may have lost our nonce with the link.
    if (r.held == 0 && !nonce_.empty())
        s.send.push_back(Reveal{nonce_});
    s.send.push_back(Resumed{match->held()});
    return s;
}

bool Handshake::handles(const Message& m)
{
    return std::holds_alternative<Welcome>(m) || std::holds_alternative<Refuse>(m) ||
           std::holds_alternative<Commit>(m) || std::holds_alternative<Reveal>(m) ||
           std::holds_alternative<Resumed>(m);
}

Handshake::Step Handshake::outOfPlace(const Message& m) const
{
    const std::string why = std::string("a ") + typeName(m) + " message out of place";
    return stopWith(why, "Stopped the match: the other side sent " + why);
}

Handshake::Step Handshake::commit()
{
    nonce_ = random_(32);
    Step s;
    s.send.push_back(Commit{commitmentOf(nonce_)});
    if (!peerCommit_.empty()) {
        s.send.push_back(Reveal{nonce_});
        revealed_ = true;
    }
    return s;
}

Handshake::Step Handshake::receive(const Message& m, bool hasMatch)
{
    if (const auto* w = std::get_if<Welcome>(&m)) {
        // Only a joiner takes a Welcome, and only once per link.
        if (host_ || welcomed_)
            return outOfPlace(m);
        if (w->protocol != kProtocolVersion || w->version != own_.version) {
            const std::string why = "The host plays Kestamo " + w->version + "; this is " + own_.version;
            return stopWith(why, why);
        }
        // The token is kept for a Resume on a later link.
        token_ = w->token;
        peerName_ = w->name;
        welcomed_ = true;
        Step s = commit();
        s.what = Step::Do::welcomed;
        return s;
    }
    if (const auto* r = std::get_if<Refuse>(&m)) {
        if (host_ || welcomed_)
            return outOfPlace(m);
        Step s;
        // A pending seed means that refusal answered our Resume: the host never began, so the seed
        // is dropped and the joiner says hello again.
        if (seedPending_) {
            forgetSeed();
            s.what = Step::Do::again;
            s.message = "the host had not begun the match";
            return s;
        }
        s.what = Step::Do::refused;
        s.message = "The host refused: " + r->reason;
        return s;
    }
    if (const auto* c = std::get_if<Commit>(&m)) {
        // A second commitment, one before the welcome, or one during a match is rejected.
        if (!welcomed_ || !peerCommit_.empty() || hasMatch)
            return outOfPlace(m);
        peerCommit_ = c->digest;
        Step s;
        if (!revealed_ && !nonce_.empty()) {
            s.send.push_back(Reveal{nonce_});
            revealed_ = true;
        }
        return s;
    }
    if (const auto* r = std::get_if<Reveal>(&m)) {
        // Sent again with a resume, for a joiner that may have lost it. One
        // started again from its session holds the seed but not the nonces,
        // so it cannot check the reveal, and needs it no more.
        if (hasMatch && !host_ && (r->nonce == peerNonce_ || peerNonce_.empty()))
            return {};
        if (peerCommit_.empty() || !peerNonce_.empty() || !revealed_ || hasMatch)
            return outOfPlace(m);
        // The revealed nonce must hash to the commitment received earlier.
        if (commitmentOf(r->nonce) != peerCommit_) {
            const std::string why = "a nonce that is not the one committed to";
            return stopWith(why, "Stopped the match: the other side sent " + why);
        }
        peerNonce_ = r->nonce;
        seedPending_ = false;
        welcomed_ = begun_ = true;
        Step s;
        s.what = Step::Do::begin;
        // The host's nonce always goes first, so both sides compute the same seed whichever of
        // them is host.
        s.seed = host_ ? seedOf(nonce_, peerNonce_) : seedOf(peerNonce_, nonce_);
        return s;
    }
    if (const auto* r = std::get_if<Resumed>(&m)) {
        if (host_)
            return outOfPlace(m);
        if (!hasMatch) {
            const std::string why = "the host resumed a match whose seed this side never had";
            return stopWith(why, "The match could not begin: " + why);
        }
        Step s;
        s.what = Step::Do::resumed;
        s.peerHeld = r->held;
        return s;
    }
    return outOfPlace(m);
}

bool Handshake::lostBeforeBegin()
{
    // A joiner that revealed its nonce may have given the host the seed; it
    // comes back with its token for the host's nonce. Else nothing is played
    // yet: the handshake starts again from the hello.
    seedPending_ = !host_ && revealed_ && !peerCommit_.empty();
    // Cleared so that the Welcome or Refuse on the next link is in place.
    welcomed_ = false;
    if (!seedPending_) {
        revealed_ = false;
        nonce_.clear();
        peerCommit_.clear();
        peerNonce_.clear();
    }
    if (host_)
        return true;
    // tries_ reaches 3 on the third lost link, so the joiner opens at most kHandshakeTries links
    // in all.
    if (++tries_ >= kHandshakeTries)
        return false;
    // With the seed pending the token is kept, because the Resume needs it.
    if (!seedPending_)
        token_.clear();
    return true;
}

void Handshake::forgetSeed()
{
    seedPending_ = revealed_ = false;
    nonce_.clear();
    peerCommit_.clear();
    peerNonce_.clear();
    token_.clear();
}

Handshake::Stage Handshake::stage() const
{
    // begun outranks the others, since a resumed match also has revealed_ and welcomed_ set.
    if (begun_)
        return Stage::begun;
    if (seedPending_)
        return Stage::seedPending;
    if (revealed_)
        return Stage::revealed;
    if (welcomed_)
        return Stage::committed;
    return Stage::waiting;
}

}  // namespace kestamo::net
