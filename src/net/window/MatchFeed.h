#pragma once
// What a network match on the green follows: a player's Peer, whose person
// bowls one side, or a Watcher, who only looks on. The green needs the same
// few things of either; the rest stays with the Peer and the Watcher.
#include <QObject>
#include <QString>

#include <memory>
#include <string>

#include "net/protocol/Lockstep.h"

namespace kestamo::net {

class Peer;
class Watcher;
struct PeerOptions;
struct WatcherOptions;

class MatchFeed : public QObject {
    Q_OBJECT
public:
    static std::unique_ptr<MatchFeed> playing(PeerOptions options);
    static std::unique_ptr<MatchFeed> watching(WatcherOptions options);

    // Listens, joins or comes in to watch; empty, or why it could not start.
    virtual std::string start() = 0;
    virtual Peer* peer() { return nullptr; }
    virtual Watcher* watcher() { return nullptr; }
    // The match to lay out, once it is whole enough to be: a watcher's comes
    // with every bowl played so far, which should be laid at once.
    virtual const Lockstep* match() const = 0;
    // The side this machine's person bowls; 0 for a watcher.
    virtual int side() const = 0;
    // Neither ended nor stopped.
    virtual bool going() const = 0;
    // How it ended, in words.
    virtual std::string message() const = 0;
    virtual bool linkUp() const = 0;
    // While the link is lost: how long the other side is still waited for, else -1.
    virtual int abandonLeftMs() const = 0;
    virtual std::string deliver(const Choice& c) = 0;
    virtual std::string sendChat(const std::string& text) = 0;
    virtual void stop(const std::string& reason) = 0;

signals:
    void listening(int port, QString code);
    void status(QString text);
    // The host's door saw someone guessing the join code (told once).
    void guessing(QString text);
    // Something to show: a bowl played, one due, the match ready to lay out.
    void moved();
    void chat(QString name, QString text);
    void finished();
};

}  // namespace kestamo::net
