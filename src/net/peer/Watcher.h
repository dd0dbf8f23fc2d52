#pragma once
// A third machine that watches a network match: it joins the host with the
// join code, is sent the settings, the seed and every bowl, plays them on its
// own rules and checks each against the host's digest. It may chat; it never
// bowls.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QElapsedTimer>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "net/protocol/ChatLimit.h"
#include "net/protocol/Lockstep.h"
#include "net/peer/Peer.h"
#include "net/protocol/Wire.h"

namespace kestamo::net {

struct WatcherOptions {
    QString address;
    int port = kDefaultPort;
    std::string code;
    std::string name;
    PeerTimes times;
    // Where the link goes; empty: TCP to `address` on `port`.
    std::shared_ptr<LinkPlace> place;
};

struct WatchOutcome {
    // agreed: both players agreed and the match watched ends where theirs did;
    // left: this machine stopped watching while the match went on.
    enum class Kind { watching, agreed, ended, refused, lost, disagreed, left };
    Kind kind = Kind::watching;
    std::string message;
    int shots1 = 0;
    int shots2 = 0;
    std::string digest;  // the log digest of the match as watched
};

class Watcher : public QObject {
    Q_OBJECT
public:
    explicit Watcher(WatcherOptions options, QObject* parent = nullptr);
    ~Watcher() override;

    // Connects to the host; empty, or why it could not start.
    std::string start();
    // A line of chat to everyone in the match; empty when it went, or why not.
    std::string sendChat(const std::string& text);
    // Stops watching; the host lets the link go and the match goes on.
    void stop(const std::string& message);

    const Lockstep* match() const { return match_.get(); }
    const MatchSetup& setup() const { return setup_; }
    const WatchOutcome& outcome() const { return outcome_; }

signals:
    void status(QString text);
    // The seed and both names are in: the match can be followed from here.
    void begun();
    void played(int seq);
    void chat(QString name, QString text);
    void finished();

private:
    void onFrame(const QByteArray& body);
    void handle(const Message& m);
    void onDelivery(const Delivery& d);
    void compare(int seq);
    void finish(WatchOutcome::Kind kind, const std::string& message);

    WatcherOptions options_;
    QPointer<Link> link_;
    QTimer heartbeat_;
    QTimer silence_;
    QTimer handshake_;
    bool admitted_ = false;
    MatchSetup setup_;
    std::unique_ptr<Lockstep> match_;
    std::map<int, std::string> hostDigests_;
    QElapsedTimer chatClock_;
    ChatLimit ownChat_;
    std::map<std::string, ChatLimit> heard_;
    std::map<std::string, DropNotices> heardDropped_;
    DropNotices badDropped_;
    WatchOutcome outcome_;
};

}  // namespace kestamo::net
