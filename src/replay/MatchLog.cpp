/*
 * Writes the rules' state as text, hashes text with SHA-256 through OpenSSL's EVP interface, and
 * records a match while it is played. LogRecorder expects start, then for each bowl leaving,
 * rested and bowled in that order. leaving turns the Random tap into draws_ on, and rested turns
 * it off and stores those draws on the last delivery. When an end's last slot rests, its state
 * text is kept, and bowled hashes it with the state that follows into the end's digest, then opens
 * the next end with its jack.
 */
#include "replay/MatchLog.h"

#include <openssl/evp.h>

#include <array>
#include <stdexcept>

#include "green/Match.h"

namespace kestamo::replay {

namespace {

// Appends "what left top visible", with 1 or 0 for visibility.
void piece(std::string& out, const char* what, const green::Piece& p)
{
    out += what;
    out += ' ' + std::to_string(p.left) + ' ' + std::to_string(p.top) + ' ' + (p.visible ? '1' : '0');
}

}  // namespace

std::string canonicalState(const green::MatchState& s)
{
    std::string out;
    out.reserve(1024);
    // Only the boxes the format puts in play are written, so the text depends on the format.
    for (int b = 0; b < green::kMaxBowls; ++b) {
        const auto box = static_cast<green::BowlBox>(b);
        if (!green::boxInPlay(s.format, box))
            continue;
        piece(out, ("bowl " + std::to_string(b)).c_str(), s.bowl(box));
        out += ' ' + std::to_string(s.toucher(box)) + ' ' + (s.holds(box) ? '1' : '0') + '\n';
    }
    piece(out, "jack", s.jack);
    out += '\n';
    out += "shots " + std::to_string(s.Shot1) + ' ' + std::to_string(s.Shot2) + '\n';
    out += "totals " + std::to_string(s.Total1) + ' ' + std::to_string(s.Total2) + '\n';
    out += "due " + std::to_string(s.Bowl) + ' ' + std::to_string(s.First) + '\n';
    out += "ends " + std::to_string(s.endShots.size()) + '\n';
    return out;
}

std::string endDigest(const std::string& restText, const green::MatchState& after)
{
    // The "rest" and "after" labels keep the two state texts apart in the hashed bytes.
    return sha256Hex("rest\n" + restText + "after\n" + canonicalState(after));
}

std::string sha256Hex(const std::string& bytes)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> md{};
    unsigned int len = 0;
    // EVP_Digest returns 1 on success; any other result throws.
    if (EVP_Digest(bytes.data(), bytes.size(), md.data(), &len, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 is not available");
    static const char* const hex = "0123456789abcdef";
    std::string out;
    out.reserve(2 * len);
    for (unsigned int i = 0; i < len; ++i) {
        // High nibble first, so 32 digest bytes give 64 hex characters.
        out += hex[md[i] >> 4];
        out += hex[md[i] & 15];
    }
    return out;
}

void LogRecorder::start(const green::MatchState& s, const std::string& name1, const std::string& name2)
{
    // Replaces any earlier log, and opens the first end with the laid-out jack.
    log_ = MatchLog{};
    LogSettings& st = log_.settings;
    st.format = s.format;
    st.shotsToWin = s.Total3;
    st.interact = s.Inter == 1;
    st.rink = s.Rink;
    st.first = s.First;
    st.side1 = {s.AI1, name1, s.Lab1};
    st.side2 = {s.AI2, name2, s.Lab2};
    log_.ends.push_back({s.jack.top, {}});
}

void LogRecorder::leaving(const green::MatchState& s, int weight, int aim)
{
    // The end number is the count of ends so far, which is the current end's 1-based number; the
    // side is the owner of the slot due.
    log_.deliveries.push_back({static_cast<int>(log_.ends.size()), s.Bowl,
                               green::ownerOfSlot(s.Bowl, s.First), weight, aim, {}});
    draws_.clear();
    rng_.tap(&draws_);
}

void LogRecorder::rested(const green::MatchState& s)
{
    // The tap is stopped before the draws are copied, so draws made after the bowl rests are not
    // kept.
    rng_.tap(nullptr);
    if (!log_.deliveries.empty())
        log_.deliveries.back().draws = draws_;
    draws_.clear();
    // The state text is kept only when the end's last slot has rested; bowled uses it for the
    // digest.
    if (s.Bowl == green::endSlots(s))
        restText_ = canonicalState(s);
}

void LogRecorder::bowled(const green::MatchState& s, const green::AfterBowl& after)
{
    if (after.endCompleted && !log_.ends.empty())
        log_.ends.back().digest = endDigest(restText_, s);
    if (after.newEnd)
        log_.ends.push_back({s.Jackz, {}});
}

}  // namespace kestamo::replay
