/*
 * Adapts either a Peer or a Watcher to MatchFeed, so the green follows a played and a watched
 * match through one interface. The two factories build a PeerFeed or a WatcherFeed, each creating
 * its source with the feed as Qt parent, so the source is destroyed with the feed. Each
 * constructor forwards the source's signals to the feed's, with played becoming moved, and nearly
 * every query and command passes straight to the source; a watcher gives fixed answers where it
 * has nothing to give, and hides its match until the beginning has come in.
 */
#include "net/window/MatchFeed.h"

#include "net/peer/Peer.h"
#include "net/peer/Watcher.h"

namespace kestamo::net {

namespace {

// Peer and Watcher tell the same things by the same names.
template <class Source>
void relay(Source* from, MatchFeed* to)
{
    QObject::connect(from, &Source::status, to, &MatchFeed::status);
    QObject::connect(from, &Source::played, to, &MatchFeed::moved);
    QObject::connect(from, &Source::chat, to, &MatchFeed::chat);
    QObject::connect(from, &Source::finished, to, &MatchFeed::finished);
}

class PeerFeed final : public MatchFeed {
public:
    // Besides the four shared signals, a peer's due also becomes moved, and its listening and
    // guessing pass through under the same names.
    explicit PeerFeed(PeerOptions options) : peer_(new Peer(std::move(options), this))
    {
        relay(peer_, this);
        connect(peer_, &Peer::due, this, &MatchFeed::moved);
        connect(peer_, &Peer::listening, this, &MatchFeed::listening);
        connect(peer_, &Peer::guessing, this, &MatchFeed::guessing);
    }
    std::string start() override { return peer_->start(); }
    Peer* peer() override { return peer_; }
    const Lockstep* match() const override { return peer_->match(); }
    int side() const override { return peer_->side(); }
    // Only the playing kind counts as going; any other outcome kind means the match ended or was
    // stopped.
    bool going() const override { return peer_->outcome().kind == PeerOutcome::Kind::playing; }
    std::string message() const override { return peer_->outcome().message; }
    bool linkUp() const override { return peer_->linkUp(); }
    int abandonLeftMs() const override { return peer_->abandonLeftMs(); }
    std::string deliver(const Choice& c) override { return peer_->deliver(c); }
    std::string sendChat(const std::string& text) override { return peer_->sendChat(text); }
    void stop(const std::string& reason) override { peer_->stop(reason); }

private:
    Peer* peer_;
};

class WatcherFeed final : public MatchFeed {
public:
    explicit WatcherFeed(WatcherOptions options) : watcher_(new Watcher(std::move(options), this))
    {
        relay(watcher_, this);
        // Queued: the bowls played before it came in arrive in the same read
        // as the match's beginning, and are laid out with it.
        connect(
            watcher_, &Watcher::begun, this,
            [this] {
                // Until this runs match() gives nullptr, so the green has nothing to lay out;
                // moved then tells it to look again and find the whole match.
                whole_ = true;
                emit moved();
            },
            Qt::QueuedConnection);
    }
    std::string start() override { return watcher_->start(); }
    Watcher* watcher() override { return watcher_; }
    const Lockstep* match() const override { return whole_ ? watcher_->match() : nullptr; }
    // A watcher bowls no side, waits for no abandoning opponent and refuses to deliver a bowl,
    // giving its reason instead of the empty string that means success.
    int side() const override { return 0; }
    bool going() const override { return watcher_->outcome().kind == WatchOutcome::Kind::watching; }
    std::string message() const override { return watcher_->outcome().message; }
    // A watcher's lost link ends its watching, and message() says so.
    bool linkUp() const override { return true; }
    int abandonLeftMs() const override { return -1; }
    std::string deliver(const Choice&) override { return "A watcher does not bowl"; }
    std::string sendChat(const std::string& text) override { return watcher_->sendChat(text); }
    void stop(const std::string& reason) override { watcher_->stop(reason); }

private:
    Watcher* watcher_;
    bool whole_ = false;
};

}  // namespace

std::unique_ptr<MatchFeed> MatchFeed::playing(PeerOptions options)
{
    return std::make_unique<PeerFeed>(std::move(options));
}

std::unique_ptr<MatchFeed> MatchFeed::watching(WatcherOptions options)
{
    return std::make_unique<WatcherFeed>(std::move(options));
}

}  // namespace kestamo::net
