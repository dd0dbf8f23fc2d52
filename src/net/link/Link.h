#pragma once
// One conversation's way to the other end. Every conversation of a match
// (a player's, a watcher's, a stranger's at the host's door) talks through a
// link and nothing below it: whole frames out and in, each cut at its length
// and held to the cap; a budget of what the other end may send in a second;
// a close that never loses the last frame; and who is at the other end.
// What carries the bytes is the subclass's: a TCP socket, or a pair of links
// in one process.
#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <string>

#include "net/link/LinkBudget.h"
#include "net/protocol/Lockstep.h"
#include "net/protocol/Wire.h"

namespace kestamo::net {

class Link : public QObject {
    Q_OBJECT
public:
    enum class Fault { frame, budget };

    // What the link tells its conversation. Any of them may be empty. None
    // is told after abort(), closeGently() or the link's end.
    struct Events {
        // A dialled link reaches the other end.
        std::function<void()> up;
        // Bytes came: the other end is alive.
        std::function<void()> heard;
        // One frame's body.
        std::function<void(const QByteArray& body)> frame;
        // What came broke the frames or the budget: the link is of no more
        // use, and the conversation lets it go.
        std::function<void(Fault fault, const std::string& why)> broken;
        // The other end went (no error) or was never reached or failed (the
        // error in words); the link deletes itself.
        std::function<void(const std::string& error)> closed;
    };

    ~Link() override;

    // The events from now on; frames already read go to the new ones.
    void setEvents(Events events);
    void setBudget(LinkBudget budget) { budget_ = budget; }
    // The frame being told did not count against the budget.
    void refund(qint64 bodyBytes) { budget_.refund(bodyBytes + 4); }

    // Up, and neither closing nor gone.
    bool isOpen() const { return state_ == State::open; }
    // One message, when the link is open; else nothing.
    void send(const Message& m);
    // A body as it is, for a test or a proxy that sends what it likes.
    void sendBody(const QByteArray& body);
    // Hands what is queued to the carrier now.
    virtual void flush() {}

    // Who is at the other end: one key for one place, as a stranger's limits count it.
    virtual QString peerKey() const = 0;
    // The join code the other end handed over with its invitation, where a
    // person never types one; empty for a carrier that has none.
    virtual std::string offeredCode() const { return {}; }

    // Stops writing once what is queued has gone, drops what still comes,
    // and lets go once the other end has closed too, or after `waitMs`; then
    // `done`, once, and the link deletes itself.
    void closeGently(int waitMs, std::function<void()> done = {});
    // Hands over what is queued and closes, waiting for nothing the other
    // end may still send; tells nothing more, and deletes itself.
    void closeAfterWriting();
    // Goes at once, telling nothing, and deletes itself.
    void abort();

protected:
    enum class State { dialling, open, closing, gone };

    explicit Link(QObject* parent);

    // The carrier's part. A carrier that hands over whole pieces rather than
    // a stream gives them to take(), and the link keeps them until read.
    virtual qint64 bytesReady() const { return inbox_.size(); }
    virtual QByteArray readBytes(qint64 most);
    virtual void writeBytes(const QByteArray& bytes) = 0;
    // No more bytes from this end; the other end may still send.
    virtual void shutWrite() = 0;
    virtual void drop() = 0;
    // Closes once what is queued has gone, then deletes the link.
    virtual void dropWhenWritten() = 0;

    // The carrier tells the link.
    void take(const QByteArray& bytes);
    void reached();
    void readable();
    void lost(const std::string& error);
    // The other end sends no more: what came before is told first.
    void ended();

    State state() const { return state_; }

private:
    void pump();
    void finishClosing();

    State state_ = State::dialling;
    Events events_;
    FrameReader reader_;
    LinkBudget budget_;
    QElapsedTimer clock_;
    QByteArray inbox_;
    bool takeQueued_ = false;
    bool pumpQueued_ = false;
    bool ended_ = false;
    QTimer closingWait_;
    std::function<void()> closed_;
};

// Where a conversation's links come from: a host takes those that come in,
// a joiner or a watcher dials one.
class LinkPlace {
public:
    virtual ~LinkPlace() = default;
    // What the host offers, before it listens: a place that invites its
    // opponent (rather than waiting at a port) tells them.
    virtual void offer(const MatchSetup& setup, const std::string& code, bool watchers)
    {
        (void)setup;
        (void)code;
        (void)watchers;
    }
    // Takes the links that come in from now on, each owned by `owner`; empty, or why it cannot.
    virtual std::string listen(QObject* owner, std::function<void(Link*)> incoming) = 0;
    virtual void stopListening() = 0;
    // Where it listens, for a joiner to be told; 0 when a port means nothing here.
    virtual int port() const { return 0; }
    // Where the other side is found again after a restart, where the place
    // names it (an account) rather than being told (an address typed in).
    virtual std::string peerAddress() const { return {}; }
    // A new link on its way, owned by `owner`: it tells up, or closed with why.
    virtual Link* dial(QObject* owner) = 0;
};

}  // namespace kestamo::net
