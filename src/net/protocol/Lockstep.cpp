/*
 * Gives the helpers both machines share: setup and welcome conversion, OpenSSL hex and join codes,
 * nonce commitments, the seed, and a digest of the rules. It also gives ComputerSeat's choice of
 * bowl and the Lockstep replica. Lockstep builds the match from the setup and the seed. Each
 * play() runs one bowl through the green rules with the seeded generator, records it, and appends
 * the delivery, the canonical state text, its SHA-256 and an unconfirmed flag at index seq − 1.
 * confirm() and digestsLostBefore() set those flags, and digestOwed() finds the first still unset.
 * Callers run refusal() before play(), since play() checks nothing.
 */
#include "net/protocol/Lockstep.h"

#include <openssl/rand.h>

#include <algorithm>
#include <stdexcept>

#include "green/BowlRun.h"
#include "green/DeliveryRule.h"
#include "green/Match.h"
#include "green/MatchDraws.h"
#include "replay/ComputerLog.h"
#include "replay/MatchFile.h"

namespace kestamo::net {

namespace {

std::string bytesOfHex(const std::string& hex)
{
    // Expects lower-case hex. Example "0aff": '0','a' give 0*16+10 = 10, and 'f','f' give 15*16+15
    // = 255.
    auto nibble = [](char c) { return c <= '9' ? c - '0' : c - 'a' + 10; };
    std::string out;
    // Stepping in pairs drops a trailing odd character.
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1]));
    return out;
}

}  // namespace

MatchSetup setupOf(const Welcome& w, const std::string& joinerName)
{
    // Brace order follows MatchSetup's fields; the welcome's name is the host's (name1), and the
    // joiner's name fills name2.
    return {w.format, w.shots, w.interact, w.rink, w.colour1, w.colour2, w.name, joinerName};
}

Welcome welcomeOf(const MatchSetup& setup, const std::string& version, const std::string& token)
{
    Welcome w;
    w.version = version;
    w.format = setup.format;
    w.shots = setup.shots;
    w.interact = setup.interact;
    w.rink = setup.rink;
    w.colour1 = setup.colour1;
    w.colour2 = setup.colour2;
    w.name = setup.name1;
    w.token = token;
    return w;
}

std::string randomHex(int bytes)
{
    std::vector<unsigned char> buf(static_cast<std::size_t>(bytes));
    // A failure throws instead of returning hex.
    if (RAND_bytes(buf.data(), bytes) != 1)
        throw std::runtime_error("no cryptographic random source");
    static const char* const hex = "0123456789abcdef";
    std::string out;
    for (const unsigned char b : buf) {
        // High nibble first: byte 0xa5 becomes "a5".
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

std::string makeJoinCode()
{
    unsigned char buf[kJoinCodeLength];
    if (RAND_bytes(buf, kJoinCodeLength) != 1)
        throw std::runtime_error("no cryptographic random source");
    // 32 letters: a byte's low five bits pick one without bias.
    std::string out;
    for (const unsigned char b : buf)
        out += kJoinCodeAlphabet[b & 31];
    return out;
}

std::string commitmentOf(const std::string& nonceHex)
{
    // The nonce's bytes are hashed, not its hex text.
    return replay::sha256Hex(bytesOfHex(nonceHex));
}

std::uint64_t seedOf(const std::string& hostNonceHex, const std::string& joinNonceHex)
{
    const std::string d = replay::sha256Hex(bytesOfHex(hostNonceHex) + bytesOfHex(joinNonceHex));
    // The first 16 hex characters are the digest's first 8 bytes, read big-endian; a digest
    // starting "00000000000000ff" gives 255.
    return std::stoull(d.substr(0, 16), nullptr, 16);
}

const std::string& rulesDigest()
{
    // Built once per process. The fixed options and fixed seed make the log depend only on how
    // this program's rules play.
    static const std::string digest = [] {
        opponent::GameOptions o;
        o.code1 = 11;
        o.code2 = 6;
        o.shots = 7;
        o.format = green::Format::pairs;
        Random rng(47047);
        replay::MatchLog log;
        replay::playLoggedComputerGame(o, rng, log);
        return replay::sha256Hex("kestamo rules\n" + replay::writeMatchText(log));
    }();
    return digest;
}

Choice ComputerSeat::choose(const green::MatchState& s, int side)
{
    // A turn the meter cannot show is thought again; a few tries always find one.
    for (int attempt = 0; attempt < 8; ++attempt) {
        // Thinking works on a copy with the seat's own generator, so the match's state and draws
        // are untouched.
        green::MatchState copy = s;
        copy.Play = 0;
        (side == 1 ? copy.AI1 : copy.AI2) = code_;
        // Clears the previous attempt's thinking. Each attempt gets up to 5 steps, and there are 8
        // attempts in all.
        turn_.drop();
        for (int step = 0; step < 5; ++step) {
            const opponent::TurnStep t = turn_.step(copy, rng_);
            if (t.stuck)
                break;
            if (t.delivered)
                return {std::clamp(t.delivery.Weight, green::kMinWeight, green::kMaxWeight),
                        std::clamp(turn_.aim().CpuX1 - turn_.aim().CpuX2, -green::kMaxComputerAim,
                                   green::kMaxComputerAim)};
        }
    }
    // Fallback when no attempt delivered: a weight from the jack's distance to the near line,
    // clamped to 1..50, and aim kAimStep.
    const int jackLength = cint((green::kLineNearY - 10 - s.jack.top) / 140.0);
    return {std::clamp(jackLength, 1, 50), green::kAimStep};
}

Lockstep::Lockstep(const MatchSetup& setup, std::uint64_t seed)
    : setup_(setup), seed_(seed), rng_(seed), recorder_(log_, rng_)
{
    s_ = green::MatchState{};
    s_.Play = 0;
    s_.Inter = setup.interact ? 1 : 2;
    s_.Total3 = setup.shots;
    s_.format = setup.format;
    s_.Lab1 = setup.colour1;
    s_.Lab2 = setup.colour2;
    // Drawn even when the setup fixes the rink, so both machines take the same draws from the
    // generator either way.
    const green::MatchStart start = green::drawMatchStart(rng_);
    // Rinks 1 to 4 are used as set; any other value takes the drawn rink.
    const int rink = setup.rink >= 1 && setup.rink <= 4 ? setup.rink : start.rink;
    // Person against person: the codes only fill the log's sides.
    green::prepareMatch(s_, rink, green::jackHome(rink), start.first, start.jackTop, 1, 1);
    green::layOutMatch(s_);
    s_.CpuTurn = 0;
    recorder_.start(s_, setup.name1, setup.name2);
}

bool Lockstep::over() const
{
    // endsRunOut() also requires the game to be on, which tells an abandoned match from a won one;
    // over() covers both.
    return !green::gameOn(s_) || green::endsRunOut(s_);
}

bool Lockstep::endsRunOut() const
{
    return green::gameOn(s_) && green::endsRunOut(s_);
}

int Lockstep::sideDue() const
{
    return over() ? 0 : green::ownerOfSlot(s_.Bowl, s_.First);
}

Delivery Lockstep::next(const Choice& c) const
{
    return {held() + 1, end(), s_.Bowl, c.weight, c.aim};
}

std::string Lockstep::refusal(const Delivery& d, int side) const
{
    // Ends running out is checked before over() because over() is true in that case too, and the
    // message would be wrong. Turn, sequence and slot follow, and the weight and aim range come
    // last.
    if (endsRunOut())
        return "a delivery after the last of " + std::to_string(green::kMaxEnds) + " ends";
    if (over())
        return "a delivery after the match was won";
    if (side != sideDue())
        return "a delivery out of turn: side " + std::to_string(sideDue()) + " is due";
    if (d.seq != held() + 1)
        return "a wrong sequence number: " + std::to_string(d.seq) + " where " + std::to_string(held() + 1) +
               " is due";
    if (d.end != end() || d.slot != s_.Bowl)
        return "end " + std::to_string(d.end) + ", bowl " + std::to_string(d.slot) + " where end " +
               std::to_string(end()) + ", bowl " + std::to_string(s_.Bowl) + " is due";
    return green::deliveryRefusal(d.weight, d.aim);
}

const std::string& Lockstep::play(const Delivery& d)
{
    const int nearX = green::lineNearX(s_.Rink);
    // The order matters: the recorder sees the state before the bowl, after it rests, and after
    // afterBowl(), which draws from the shared generator.
    recorder_.leaving(s_, d.weight, d.aim);
    green::showBowlDue(s_, nearX + d.aim, true);
    const auto values = green::deliveryValues(d.weight, nearX + d.aim, nearX);
    green::BowlRun run(s_, *values, rng_);
    run.runToEnd();
    green::measureShots(s_);
    recorder_.rested(s_);
    const green::AfterBowl after = green::afterBowl(s_, rng_);
    s_.CpuTurn = 0;
    recorder_.bowled(s_, after);
    // Four parallel vectors grow together, so index seq − 1 finds a delivery, its state text, its
    // digest and its flag.
    played_.push_back(d);
    states_.push_back(stateText());
    digests_.push_back(replay::sha256Hex(states_.back()));
    confirmed_.push_back(false);
    return digests_.back();
}

std::optional<Delivery> Lockstep::played(int seq) const
{
    // seq is 1-based; anything outside 1..held() gives nothing.
    if (seq < 1 || seq > held())
        return std::nullopt;
    return played_[static_cast<std::size_t>(seq - 1)];
}

std::string Lockstep::digest(int seq) const
{
    if (seq < 1 || seq > held())
        return {};
    return digests_[static_cast<std::size_t>(seq - 1)];
}

int Lockstep::sideOf(int seq) const
{
    if (seq < 1 || seq > held())
        return 0;
    return log_.deliveries[static_cast<std::size_t>(seq - 1)].side;
}

std::string Lockstep::stateText(int seq) const
{
    if (seq < 1 || seq > held())
        return {};
    return states_[static_cast<std::size_t>(seq - 1)];
}

std::string Lockstep::stateText() const
{
    return replay::canonicalState(s_);
}

std::string Lockstep::logDigest() const
{
    return replay::sha256Hex(replay::writeMatchText(log_));
}

std::string Lockstep::disagreement(int seq) const
{
    const auto d = played(seq);
    // An unplayed seq falls back to the current end and bowl.
    return "The two games disagree at end " + std::to_string(d ? d->end : end()) + ", bowl " +
           std::to_string(d ? d->slot : s_.Bowl);
}

Lockstep::Confirm Lockstep::confirm(int seq, const std::string& digest)
{
    if (seq < 1 || seq > held())
        return Confirm::unplayed;
    const auto i = static_cast<std::size_t>(seq - 1);
    if (digest != digests_[i])
        return Confirm::differs;
    // Only the first matching digest counts, so a repeated one does not raise confirmedCount_.
    if (!confirmed_[i]) {
        confirmed_[i] = true;
        ++confirmedCount_;
    }
    return Confirm::same;
}

int Lockstep::digestOwed() const
{
    // Example: flags {true, true, false, false} put the first false at index 2, which returns seq
    // 3.
    const auto first = std::find(confirmed_.begin(), confirmed_.end(), false);
    return first == confirmed_.end() ? 0 : static_cast<int>(first - confirmed_.begin()) + 1;
}

void Lockstep::digestsLostBefore(int seq)
{
    // Example: seq 4 with held() 6 marks deliveries 1 to 3. The held() bound keeps a seq beyond
    // what was played inside the vector.
    for (int i = 0; i + 1 < seq && i < held(); ++i)
        if (!confirmed_[static_cast<std::size_t>(i)]) {
            confirmed_[static_cast<std::size_t>(i)] = true;
            ++confirmedCount_;
        }
}

}  // namespace kestamo::net
