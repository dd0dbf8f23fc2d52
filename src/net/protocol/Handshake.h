#pragma once
// The handshake of a network match with no link under it: the host's answer
// to a hello (welcome or refuse), both sides' commit and reveal of the seed,
// and a joiner's resume after a lost link with the host's resumed. Each
// message in gives the messages out and what the side must do next, as the
// lockstep does for bowls; the peer only carries them and keeps the time.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "net/protocol/Lockstep.h"
#include "net/protocol/Messages.h"

namespace kestamo::net {

// A secret compared in a time that says nothing of where it differs.
bool sameSecret(const std::string& a, const std::string& b);

// Why a hello cannot come in whoever sends it: protocol, program, rules.
std::string doorRefusal(const Hello& h, const std::string& version);

class Handshake {
public:
    enum class Stage {
        waiting,      // nothing on this link yet, or the hello sent
        committed,    // welcomed; this side's commitment sent
        revealed,     // this side's nonce shown, the other's awaited
        begun,        // the seed agreed: the match is on
        seedPending,  // a joiner lost the link after revealing: it resumes to learn
    };

    struct Step {
        enum class Do {
            nothing,   // only the messages
            refuse,    // the host: send Refuse{why} on the link that asked, and close it
            admit,     // the host: the hello's link is the player's now
            resume,    // the host: this link takes the lost one's place; the joiner held peerHeld
            welcomed,  // the joiner: the host's settings and name are in
            begin,     // the seed is agreed
            resumed,   // the joiner: the host took the resume; it held peerHeld
            stop,      // the other side broke the handshake: Stop{why}, and `message` here
            refused,   // the joiner: the host refused, as `message` says
            again,     // the joiner: the host never began; the hello again on a new link
        };
        Do what = Do::nothing;
        std::vector<Message> send;
        std::string why;      // to the other side
        std::string message;  // to this side's person
        std::uint64_t seed = 0;
        int peerHeld = 0;
    };

    // `own` is this side's hello (a joiner's first words); `random(bytes)`
    // gives fresh hex, OpenSSL's unless a test says otherwise.
    Handshake(bool host, Hello own, std::function<std::string(int bytes)> random = randomHex);

    // The host's new match: a fresh token.
    void host();
    // A match taken up from its session: the seed is agreed already.
    void resumeFrom(const std::string& token);

    // The joiner's first frame on a new link: a hello, or a resume for the
    // match it holds (or may hold, its seed pending). A hello carries `code`
    // when the link brought one (an invitation's), else the person's.
    Message opening(bool hasMatch, int held, const std::string& code = {}) const;

    // The host's door. `busy`: a match or a player's link is there already;
    // `codeRefusal` is asked last, only when nothing else refuses.
    Step hello(const Hello& h, bool busy, const std::function<std::string()>& codeRefusal,
               const MatchSetup& setup);
    // `match` is the host's, or null.
    Step resume(const Resume& r, bool playing, const Lockstep* match) const;

    // True for the messages of the handshake once a link is a player's.
    static bool handles(const Message& m);
    Step receive(const Message& m, bool hasMatch);

    // The link was lost before the match began. For the joiner: whether to
    // try again (it gives up after a few links).
    bool lostBeforeBegin();

    Stage stage() const;
    bool welcomed() const { return welcomed_; }
    bool seedPending() const { return seedPending_; }
    const std::string& token() const { return token_; }
    const std::string& peerName() const { return peerName_; }

private:
    Step commit();
    Step outOfPlace(const Message& m) const;
    void forgetSeed();

    bool host_;
    Hello own_;
    std::function<std::string(int)> random_;
    std::string token_;
    std::string peerName_;
    bool welcomed_ = false;
    bool begun_ = false;
    std::string nonce_;
    std::string peerCommit_;
    std::string peerNonce_;
    bool revealed_ = false;
    bool seedPending_ = false;
    int tries_ = 0;
};

}  // namespace kestamo::net
