#pragma once
// The host's watchers: up to kMaxWatchers links that are sent the match so
// far and each bowl as it is played, may chat, and never move the match.
// Their links are their own: a watcher's silence or heartbeat is never the
// other player's.
#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/protocol/ChatLimit.h"
#include "net/peer/Door.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/Wire.h"
#include "net/link/Link.h"

namespace kestamo::net {

class WatcherHall : public QObject {
public:
    WatcherHall(int heartbeatMs, int lostMs, int closingMs, int chatWindowMs, LinkBudget budget = {},
                QObject* parent = nullptr);
    ~WatcherHall() override;

    // A line a watcher said, already within its limit; `from` is its link.
    std::function<void(const std::string& name, const std::string& text, const Link* from)> onChat;
    std::function<void(const QString& text)> onStatus;
    // Every watcher's link is closed after end().
    std::function<void()> onClosed;

    int count() const { return static_cast<int>(seats_.size()); }
    bool closed() const { return ended_ && seats_.empty() && closing_.empty(); }

    // A watcher whose hello passed the door: it is told the settings, and the
    // match so far when there is one.
    void admit(Link* link, const std::string& name, const MatchSetup& setup, const Lockstep* match);
    void begin(const Lockstep& match);
    void played(const Lockstep& match, int seq);
    void said(const std::string& name, const std::string& text, bool watcher, const Link* except);
    // The match is over: the result when both sides agreed, or why it stopped.
    void end(const std::optional<Result>& agreed, const std::string& reason);

private:
    struct Seat {
        QPointer<Link> link;
        std::string name;
        ChatLimit chat;
        DropNotices dropped;
        bool begun = false;
        QElapsedTimer heard;
    };

    void onFrame(Seat* seat, const QByteArray& body);
    void sendMatch(Seat& seat, const Lockstep& match);
    void letGo(Seat* seat, const std::string& reason, bool toldWhy);
    void closeGently(Link* link);
    void closedOne(Link* link);
    void tick();

    int lostMs_;
    int closingMs_;
    int chatWindowMs_;
    LinkBudget budget_;
    std::vector<std::unique_ptr<Seat>> seats_;
    std::vector<QPointer<Link>> closing_;
    QTimer heartbeat_;
    QElapsedTimer clock_;
    int held_ = 0;
    bool ended_ = false;
};

}  // namespace kestamo::net
