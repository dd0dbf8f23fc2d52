#pragma once
// One side of a network match on its socket: the host listens and takes one
// joiner, the joiner connects; both shake hands, agree the seed, play in
// lockstep, keep the link alive and take it up again after a loss. The side's
// bowls come from `player` (a script or a computer seat, asked at once) or,
// with `person`, from deliver() whenever the person has chosen.
#include <QElapsedTimer>
#include <QHostAddress>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/protocol/ChatLimit.h"
#include "net/peer/Door.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/NetRecord.h"
#include "net/protocol/SessionFile.h"
#include "net/peer/WatcherHall.h"
#include "net/protocol/Wire.h"
#include "net/link/Link.h"
#include "net/protocol/Handshake.h"

namespace kestamo::net {

struct PeerTimes {
    int handshakeMs = 10000;
    int firstFrameMs = 3000;  // from a connection to its hello (or resume)
    int heartbeatMs = 2000;
    int lostMs = 6000;
    int abandonMs = 90000;
    int retryMs = 1000;
    int disagreeWaitMs = 3000;
    int closingMs = 2000;
    int chatWindowMs = kChatWindowMs;
};

struct PeerOptions {
    bool host = true;
    QHostAddress listen = QHostAddress::Any;  // the host's
    QString address;                          // the joiner's: where the host is
    int port = kDefaultPort;                  // 0: any free port (host)
    std::string code;                         // the joiner's
    std::string name;
    MatchSetup setup;                         // the host's settings
    std::function<Choice(const green::MatchState&, int side)> player;
    // A person bowls this side: due() tells when, deliver() brings the bowl.
    bool person = false;
    int paceMs = 0;
    QString sessionFile;                      // empty: no session kept
    // The session stays, marked with how the match ended, until its owner
    // removes it (once the record holds the match); else it goes at the end.
    bool sessionKeptAtEnd = false;
    QString dataFolder;                       // where a disagreement is written
    PeerTimes times;
    bool allowWatchers = false;               // the host's: others may watch with the join code
    DoorLimits door;
    // Where the links come from; empty: TCP, on `listen` or to `address`, on `port`.
    std::shared_ptr<LinkPlace> place;
};

struct PeerOutcome {
    enum class Kind { playing, agreed, differ, disagreed, abandoned, refused };
    Kind kind = Kind::playing;
    std::string message;
    int shots1 = 0;
    int shots2 = 0;
    std::string digest;                  // this side's log digest
    std::optional<replay::MatchLog> log; // the match as far as it went
    std::string peerName;
    std::string file;                    // a disagreement's file
    std::string finishedAt;              // when it ended here, ISO 8601 UTC
};

// How a match ended, as a session and the record word it: empty while it is
// played or when nothing of it is kept (refused).
std::string endedWord(PeerOutcome::Kind kind);

class Peer;
// What the match record keeps of a side's match once its peer is done.
std::optional<record::MatchRow> recordRowOf(const Peer& peer, std::string finishedAt);

class Peer : public QObject {
    Q_OBJECT
public:
    explicit Peer(PeerOptions options, QObject* parent = nullptr);
    ~Peer() override;

    // Listens (host) or connects (joiner); resumes from the session file when
    // it holds a match. An empty string, or why it could not start.
    std::string start();

    int port() const { return port_; }
    // Where its links come from, once started.
    const std::shared_ptr<LinkPlace>& place() const { return place_; }
    const std::string& code() const { return code_; }
    int side() const { return options_.host ? 1 : 2; }
    const Lockstep* match() const { return match_.get(); }
    const PeerOutcome& outcome() const { return outcome_; }
    // Up once the other side has answered on it: a joiner's new link is not
    // until its resume is taken (a frozen host's system still accepts it).
    bool linkUp() const { return link_ != nullptr && !awaitingResumed_; }
    // This side's bowl from a person, checked as the other side's are; an
    // empty string once it is played (and sent when the link is up), or why not.
    std::string deliver(const Choice& c);
    // The person leaves the match: the other side is told, and both keep it
    // as abandoned.
    void stop(const std::string& reason);
    // While the link is lost: how long the other side is still waited for, else -1.
    int abandonLeftMs() const { return abandon_.isActive() ? abandon_.remainingTime() : -1; }
    // Links taken up again after a loss.
    int resumes() const { return resumes_; }

    // Sends a line of chat to the other side; empty when it went, or why not, in words.
    std::string sendChat(const std::string& text);
    // The host's watchers now.
    int watchers() const;

signals:
    void listening(int port, QString code);
    // A change a person would be shown: the link lost or back, who is awaited.
    void status(QString text);
    // A delivery played on this machine (either side's), with its sequence number.
    void played(int seq);
    // A person's side is due to bowl delivery seq: deliver() is awaited.
    void due(int seq);
    void finished();
    // A line of chat, this side's own included; the name comes from the handshake.
    void chat(QString name, QString text);
    // The host's, once: someone is trying join codes; the text says who.
    void guessing(QString text);

private:
    struct Pending {
        QPointer<Link> link;
        QTimer* timer = nullptr;
        QString from;             // who is at the other end
        std::uint64_t order = 0;  // which came first
    };

    void onIncoming(Link* link);
    void onPendingFrame(Link* link, const QByteArray& body);
    void dropPending(Link* link);
    void adoptLink(Link* link);
    void onLinkHeard();
    void onLinkFrame(Link* link, const QByteArray& body);
    void onLinkClosed();
    void handle(const Message& m);
    void handleHello(Link* link, const Hello& h);
    void handleResume(Link* link, const Resume& r);
    // Carries out what the handshake decided about a player's link.
    void follow(const Handshake::Step& step, const Message& m);
    void onPeerDelivery(const Delivery& d);
    void onPeerDigest(const Digest& d);
    void resendFrom(int peerHeld);
    void scheduleTurn();
    void bowlNow();
    std::string playOwn(const Delivery& d);
    void afterPlay(int seq, bool save);
    void sendResultIfOver();
    void checkResults();
    void connectToHost();
    void linkLost(const QString& why);
    // This side's loop did not run for longer than a lost link takes.
    bool stalled();
    void disagree(int seq);
    void writeDisagreement();
    void fail(const std::string& reasonToPeer, const std::string& message);
    void closeAtEnd(Link* link);
    void finish(PeerOutcome::Kind kind, const std::string& message);
    void send(const Message& m);
    void saveSessionNow();
    void beginMatch(std::uint64_t seed);
    QString awaited() const;
    // A text cut to what a message may carry.
    static std::string clip(std::string s, std::size_t most);
    void onPeerChat(const Chat& c);
    void onPeerSaid(const Said& c);
    // A chat frame that could not be read: dropped, never a reason to stop.
    void onBadChat(const std::string& why);
    // The join code, judged last of all and only from an address not made to wait.
    std::string codeRefusal(Link* link, const Hello& h);
    void refusePending(Link* link, const std::string& why);
    void setUpWatchers();
    void admitWatcher(Link* link, const Hello& h);
    void onWatcherChat(const std::string& name, const std::string& text, const Link* from);
    // Once the player's link and every watcher's are closed.
    void finishedIfClosed();

    PeerOptions options_;
    int port_ = 0;
    std::string code_;
    std::shared_ptr<LinkPlace> place_;
    std::unique_ptr<WatcherHall> hall_;
    bool finishedSent_ = false;
    std::map<Link*, Pending> pending_;
    std::uint64_t accepted_ = 0;
    GuessLimit guesses_;
    bool guessingTold_ = false;
    QPointer<Link> link_;
    bool awaitingResumed_ = false;
    // When the other side was last heard, and when this side's own loop last
    // ran while linked: a side that was itself stopped (a frozen process)
    // counts the wait from what it last heard, as the other side does.
    QElapsedTimer lastHeard_;
    QElapsedTimer lastTurn_;
    QTimer heartbeat_;
    QTimer silence_;
    QTimer abandon_;
    QTimer retry_;
    QTimer handshake_;
    QTimer turn_;
    QTimer disagreeWait_;
    // The link being closed once the match is over.
    QPointer<Link> closing_;

    // The handshake and the seed.
    Handshake hs_;

    std::unique_ptr<Lockstep> match_;
    std::optional<Result> peerResult_;
    bool resultSent_ = false;
    int disagreeSeq_ = 0;
    std::optional<std::string> peerState_;
    int resumes_ = 0;
    PeerOutcome outcome_;

    QElapsedTimer chatClock_;  // the chat's, the door's and the budget's clock
    ChatLimit ownChat_;
    ChatLimit peerChat_;
    std::map<std::string, ChatLimit> saidChat_;  // lines the host passes on, by who said them
    DropNotices peerDropped_;
    DropNotices badDropped_;
    std::map<std::string, DropNotices> saidDropped_;
};

}  // namespace kestamo::net
