#include "net/link/Link.h"

#include <QPointer>

namespace kestamo::net {

namespace {

// Frames told before the other events due get their turn.
constexpr int kFramesAtOnce = 64;

// An event is told through a copy: its receiver may give the link new events,
// and the one running must outlive that.
template <class F, class... Args>
void tell(const F& event, Args&&... args)
{
    if (event) {
        const F copy = event;
        copy(std::forward<Args>(args)...);
    }
}

}  // namespace

Link::Link(QObject* parent) : QObject(parent)
{
    clock_.start();
    closingWait_.setSingleShot(true);
    connect(&closingWait_, &QTimer::timeout, this, &Link::finishClosing);
}

Link::~Link() = default;

void Link::setEvents(Events events)
{
    events_ = std::move(events);
    // Frames read with the last conversation's may wait already.
    if (state_ == State::open && reader_.pending() > 0 && !pumpQueued_) {
        pumpQueued_ = true;
        QMetaObject::invokeMethod(this, &Link::pump, Qt::QueuedConnection);
    }
}

void Link::send(const Message& m)
{
    if (state_ == State::open)
        writeBytes(frameOf(m));
}

void Link::sendBody(const QByteArray& body)
{
    if (state_ == State::open)
        writeBytes(frameOfBytes(body));
}

QByteArray Link::readBytes(qint64 most)
{
    const QByteArray out = inbox_.left(most);
    inbox_.remove(0, out.size());
    return out;
}

void Link::take(const QByteArray& bytes)
{
    if (state_ == State::gone)
        return;
    inbox_ += bytes;
    // Read on a turn of its own, as a socket's bytes are: never inside the sender's call.
    if (takeQueued_)
        return;
    takeQueued_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            takeQueued_ = false;
            if (!inbox_.isEmpty())
                readable();
        },
        Qt::QueuedConnection);
}

void Link::reached()
{
    if (state_ != State::dialling)
        return;
    state_ = State::open;
    tell(events_.up);
    // Bytes that came with the news of the other end wait for their turn.
    if (state_ == State::open && !inbox_.isEmpty())
        take({});
}

void Link::readable()
{
    if (state_ == State::closing) {
        // Dropped: the conversation is over, and unread bytes would reset the link.
        readBytes(bytesReady());
        return;
    }
    if (state_ == State::open)
        pump();
}

void Link::pump()
{
    pumpQueued_ = false;
    const QPointer<Link> self(this);
    for (int told = 0; told < kFramesAtOnce;) {
        if (!self || state_ != State::open)
            return;
        QByteArray body;
        const FrameReader::Next next = reader_.next(body);
        if (next == FrameReader::Next::more) {
            // Only as much is read as makes the next frame: a flood waits in
            // the carrier, not here.
            if (bytesReady() <= 0) {
                if (ended_)
                    lost({});
                return;
            }
            const QByteArray bytes = readBytes(kMaxFrame + 4);
            tell(events_.heard);
            if (!self || state_ != State::open)
                return;
            if (!budget_.bytes(bytes.size(), clock_.elapsed())) {
                tell(events_.broken, Fault::budget, budget_.overText());
                return;
            }
            reader_.feed(bytes);
            continue;
        }
        if (next == FrameReader::Next::broken) {
            tell(events_.broken, Fault::frame, reader_.error());
            return;
        }
        ++told;
        if (!budget_.frame(clock_.elapsed())) {
            tell(events_.broken, Fault::budget, budget_.overText());
            return;
        }
        tell(events_.frame, body);
    }
    // More may wait, read already: its turn comes after the events now due,
    // never only with the next bytes.
    if (self && state_ == State::open && !pumpQueued_) {
        pumpQueued_ = true;
        QMetaObject::invokeMethod(this, &Link::pump, Qt::QueuedConnection);
    }
}

void Link::ended()
{
    ended_ = true;
    if (state_ == State::closing)
        return finishClosing();
    if (state_ == State::dialling)
        return lost("the other end went before it was reached");
    if (state_ == State::open && !pumpQueued_)
        pump();
}

void Link::lost(const std::string& error)
{
    if (state_ == State::closing)
        return finishClosing();
    if (state_ == State::gone)
        return;
    state_ = State::gone;
    const std::function<void(const std::string&)> closed = events_.closed;
    events_ = {};
    deleteLater();
    if (closed)
        closed(error);
}

// Closing with bytes still unread resets a TCP link, and the other side,
// writing into the reset, loses what it had not read yet: our last frames.
// So this end only stops writing, drops what still comes, and lets go once
// the other end has closed too, or after a short wait.
void Link::closeGently(int waitMs, std::function<void()> done)
{
    if (state_ == State::closing || state_ == State::gone) {
        if (state_ == State::gone)
            deleteLater();
        // Told from the owner's loop: this link may be gone by then.
        if (done)
            QMetaObject::invokeMethod(parent() ? parent() : this, std::move(done), Qt::QueuedConnection);
        return;
    }
    state_ = State::closing;
    events_ = {};
    closed_ = std::move(done);
    closingWait_.start(waitMs);
    flush();
    shutWrite();
}

void Link::finishClosing()
{
    if (state_ != State::closing)
        return;
    state_ = State::gone;
    inbox_.clear();
    closingWait_.stop();
    drop();
    deleteLater();
    if (closed_) {
        const std::function<void()> done = std::move(closed_);
        closed_ = {};
        done();
    }
}

void Link::closeAfterWriting()
{
    if (state_ == State::gone)
        return;
    state_ = State::gone;
    events_ = {};
    closed_ = {};
    closingWait_.stop();
    dropWhenWritten();
}

void Link::abort()
{
    state_ = State::gone;
    events_ = {};
    closed_ = {};
    closingWait_.stop();
    drop();
    deleteLater();
}

}  // namespace kestamo::net
