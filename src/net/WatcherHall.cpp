/*
 * Keeps the watchers of one match and feeds them from it. Each admitted socket becomes a Seat with
 * its own frame reader, chat limit, drop notices and byte and frame budget. The hall sends each
 * seat the setup, then every played delivery with its digest, the chat and a heartbeat carrying
 * held_. onData reads frames in batches and queueData schedules the rest, so other events get a
 * turn. A watcher that sends what it should not, or stays silent too long, is let go through letGo
 * and closeGently, and onClosed runs when closed() holds after such a close or after end.
 */
#include "net/WatcherHall.h"

#include <sys/socket.h>

#include <algorithm>
#include <cstdio>

namespace kestamo::net {

namespace {

// Frames handled before the other events due get their turn.
constexpr int kFramesAtOnce = 64;

// A null or unconnected socket gets nothing, so callers may pass any seat, even one whose link has
// already gone.
void sendTo(QTcpSocket* socket, const Message& m)
{
    if (socket && socket->state() == QAbstractSocket::ConnectedState)
        socket->write(frameOf(m));
}

std::string seedHex(std::uint64_t seed)
{
    char buf[17];
    // Always 16 lowercase hex digits with leading zeros: a seed of 255 gives "00000000000000ff".
    // The buffer holds 16 digits and the terminator.
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(seed));
    return buf;
}

}  // namespace

WatcherHall::WatcherHall(int heartbeatMs, int lostMs, int closingMs, int chatWindowMs, LinkBudget budget,
                         QObject* parent)
    : QObject(parent), lostMs_(lostMs), closingMs_(closingMs), chatWindowMs_(chatWindowMs), budget_(budget)
{
    // clock_ gives the millisecond times that the budgets, chat limits and drop notices are
    // checked against.
    clock_.start();
    heartbeat_.setInterval(heartbeatMs);
    // The timer is only set up here; the first admit starts it.
    connect(&heartbeat_, &QTimer::timeout, this, &WatcherHall::tick);
}

WatcherHall::~WatcherHall()
{
    for (auto& seat : seats_)
        if (seat->socket) {
            // Cut from this first, so an abort's disconnected signal cannot reach letGo or
            // closedOne while the hall is being destroyed.
            seat->socket->disconnect(this);
            seat->socket->abort();
        }
    for (auto& socket : closing_)
        if (socket) {
            socket->disconnect(this);
            socket->abort();
        }
}

void WatcherHall::admit(QTcpSocket* socket, FrameReader reader, const std::string& name, const MatchSetup& setup,
                        const Lockstep* match)
{
    // Parenting to the hall means Qt deletes a socket still held when the hall goes.
    socket->setParent(this);
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    auto seat = std::make_unique<Seat>();
    seat->socket = socket;
    seat->reader = std::move(reader);
    seat->name = name;
    seat->chat = ChatLimit(chatWindowMs_);
    seat->dropped = DropNotices(chatWindowMs_);
    seat->budget = budget_;
    seat->heard.start();
    // The lambdas below capture this raw pointer. It stays valid while the Seat is in seats_, and
    // letGo and end disconnect the socket from this before the Seat is freed.
    Seat* raw = seat.get();
    seats_.push_back(std::move(seat));
    socket->setReadBufferSize(256 * 1024);
    connect(socket, &QTcpSocket::readyRead, this, [this, raw] { onData(raw); });
    connect(socket, &QTcpSocket::disconnected, this, [this, raw] { letGo(raw, "", false); });
    // Watching goes first; a match already under way then follows with its Begin and full history.
    sendTo(socket, Watching{setup.format, setup.shots, setup.interact, setup.rink, setup.colour1, setup.colour2,
                            setup.name1});
    if (match)
        sendMatch(*raw, *match);
    if (!heartbeat_.isActive())
        heartbeat_.start();
    if (onStatus)
        onStatus(QStringLiteral("%1 is watching").arg(QString::fromStdString(name)));
    // Frames that came with the hello may already wait.
    queueData(raw);
}

void WatcherHall::queueData(Seat* seat)
{
    // queued ensures only one zero-delay pass waits per seat.
    if (seat->queued)
        return;
    seat->queued = true;
    QTimer::singleShot(0, this, [this, seat] {
        // The seat may have been let go and freed before the pass runs, so it is only used if it
        // is still in seats_.
        for (const auto& s : seats_)
            if (s.get() == seat) {
                // Cleared before onData so onData can queue the next pass itself.
                seat->queued = false;
                return onData(seat);
            }
    });
}

// Catches a late watcher up. With held() at 3 it sends Begin, then delivery 1 and Digest 1 up to
// delivery 3 and Digest 3. begun makes played() forward later deliveries.
void WatcherHall::sendMatch(Seat& seat, const Lockstep& match)
{
    seat.begun = true;
    sendTo(seat.socket, Begin{match.setup().name2, seedHex(match.seed())});
    for (int seq = 1; seq <= match.held(); ++seq) {
        sendTo(seat.socket, *match.played(seq));
        sendTo(seat.socket, Digest{seq, match.digest(seq)});
    }
    held_ = match.held();
}

void WatcherHall::begin(const Lockstep& match)
{
    // Only seats admitted before the match began lack the Begin.
    for (auto& seat : seats_)
        if (!seat->begun)
            sendMatch(*seat, match);
}

void WatcherHall::played(const Lockstep& match, int seq)
{
    held_ = match.held();
    // Seats not yet begun get this delivery later in the sendMatch replay.
    for (auto& seat : seats_)
        if (seat->begun) {
            sendTo(seat->socket, *match.played(seq));
            sendTo(seat->socket, Digest{seq, match.digest(seq)});
        }
}

void WatcherHall::said(const std::string& name, const std::string& text, bool watcher, const QTcpSocket* except)
{
    for (auto& seat : seats_)
        if (seat->socket != except)
            sendTo(seat->socket, Said{name, text, watcher});
}

void WatcherHall::end(const std::optional<Result>& agreed, const std::string& reason)
{
    // end runs once. Later calls, and heartbeats, stop here.
    if (ended_)
        return;
    ended_ = true;
    heartbeat_.stop();
    // Taken out first: letting one go changes the list.
    std::vector<std::unique_ptr<Seat>> seats;
    seats.swap(seats_);
    for (auto& seat : seats) {
        if (!seat->socket)
            continue;
        // The Seats are freed when seats goes out of scope, so their readyRead and disconnected
        // lambdas must no longer reach onData or letGo.
        seat->socket->disconnect(this);
        if (agreed)
            sendTo(seat->socket, *agreed);
        else
            sendTo(seat->socket, Stop{reason.substr(0, static_cast<std::size_t>(kMaxReasonLength))});
        closeGently(seat->socket);
    }
    // Deferred, so onClosed runs after end has returned to its caller.
    if (closed() && onClosed)
        QTimer::singleShot(0, this, [this] { onClosed(); });
}

void WatcherHall::onData(Seat* seat)
{
    // A guarded pointer, because a letGo reached from inside this loop can delete the socket.
    QPointer<QTcpSocket> socket = seat->socket;
    if (!socket)
        return;
    // Only whole frames count toward the batch of kFramesAtOnce; reading bytes does not.
    for (int handled = 0; handled < kFramesAtOnce;) {
        QByteArray body;
        const FrameReader::Next next = seat->reader.next(body);
        if (next == FrameReader::Next::more) {
            // As the player's link: only what makes the next frame is read.
            if (socket->bytesAvailable() <= 0)
                return;
            // Bytes are charged to the budget before they reach the reader, so a watcher over its
            // byte budget is let go before they are parsed.
            const QByteArray bytes = socket->read(kMaxFrame + 4);
            // Any bytes at all count as word from the watcher for tick's silence check.
            seat->heard.start();
            if (!seat->budget.bytes(bytes.size(), clock_.elapsed()))
                return letGo(seat, "the watcher sent " + seat->budget.overText(), true);
            seat->reader.feed(bytes);
            continue;
        }
        if (next == FrameReader::Next::broken)
            return letGo(seat, seat->reader.error(), true);
        ++handled;
        if (!seat->budget.frame(clock_.elapsed()))
            return letGo(seat, "the watcher sent " + seat->budget.overText(), true);
        const ReadMessage read = readMessage(body);
        // A malformed chat line is dropped, not fatal. drop returns how many drops to report now:
        // 1 gives a single-line notice, more gives a summary, and 0 stays quiet.
        if (!read.message && read.type == "chat") {
            const int n = seat->dropped.drop(clock_.elapsed());
            const QString name = QString::fromStdString(seat->name);
            const QString why = QString::fromStdString(read.error);
            if (n == 1 && onStatus)
                onStatus(QStringLiteral("A line of chat from %1 (watching) was dropped: %2").arg(name, why));
            else if (n > 1 && onStatus)
                onStatus(QStringLiteral("%1 lines of chat from %2 (watching) were dropped; the last: %3")
                             .arg(QString::number(n), name, why));
            continue;
        }
        if (!read.message)
            return letGo(seat, read.error, true);
        // A heartbeat only matters for the heard time, which was already refreshed when its bytes
        // arrived.
        if (std::holds_alternative<Heartbeat>(*read.message))
            continue;
        if (const auto* c = std::get_if<Chat>(&*read.message)) {
            // Over the chat rate the line is dropped, and the notice itself is rate-limited by
            // dropped.
            if (!seat->chat.take(clock_.elapsed())) {
                if (const int n = seat->dropped.drop(clock_.elapsed()); n > 0 && onStatus)
                    onStatus(QStringLiteral("%1 (watching) sent more than %2 lines in %3 s; %4")
                                 .arg(QString::fromStdString(seat->name))
                                 .arg(kChatLines)
                                 .arg(kChatWindowMs / 1000)
                                 .arg(QString::fromStdString(DropNotices::words(n))));
                continue;
            }
            if (onChat)
                onChat(seat->name, c->text, socket);
            continue;
        }
        if (std::holds_alternative<Delivery>(*read.message))
            return letGo(seat, "A watcher does not bowl: the delivery is refused and the watcher let go", true);
        return letGo(seat, std::string("a ") + typeName(*read.message) + " message, which a watcher does not send",
                     true);
    }
    // Reached only after a full batch, so the rest waits for a fresh pass.
    queueData(seat);
}

// A watcher that broke the rules is told why and let go; one whose link
// closed is only let go. The match never hears of it.
void WatcherHall::letGo(Seat* seat, const std::string& reason, bool toldWhy)
{
    const auto it = std::find_if(seats_.begin(), seats_.end(), [seat](const auto& s) { return s.get() == seat; });
    // A seat already let go or ended is ignored, so a second call for it does nothing.
    if (it == seats_.end())
        return;
    // Moved out before erase; the Seat is freed when letGo returns.
    std::unique_ptr<Seat> gone = std::move(*it);
    seats_.erase(it);
    if (!gone->socket)
        return;
    gone->socket->disconnect(this);
    if (toldWhy) {
        sendTo(gone->socket, Stop{reason.substr(0, static_cast<std::size_t>(kMaxReasonLength))});
        if (onStatus)
            onStatus(QStringLiteral("%1, a watcher, was let go: %2")
                         .arg(QString::fromStdString(gone->name), QString::fromStdString(reason)));
        closeGently(gone->socket);
    } else {
        if (onStatus)
            onStatus(QStringLiteral("%1 stopped watching").arg(QString::fromStdString(gone->name)));
        // A closed link gets no Stop; the socket is aborted and deleted at once.
        gone->socket->abort();
        gone->socket->deleteLater();
    }
}

// As the player's link at the end: stop writing, read what still comes, and
// let go once the other end has closed or after a short wait, so the last
// frame is never lost to a reset.
void WatcherHall::closeGently(QTcpSocket* socket)
{
    // A watcher let go that comes back at once, again and again, would keep a
    // descriptor and a buffer for each: only the last few close gently.
    while (closing_.size() >= static_cast<std::size_t>(kMaxWatchers)) {
        // Oldest first: the socket that has waited longest to close is cut hard.
        const QPointer<QTcpSocket> oldest = closing_.front();
        closing_.erase(closing_.begin());
        if (oldest) {
            oldest->disconnect(this);
            oldest->abort();
            oldest->deleteLater();
        }
    }
    closing_.push_back(socket);
    // The write side is shut only once everything queued is written. The lambda runs now and again
    // on each bytesWritten until that holds.
    auto shutWrite = [socket] {
        if (socket->bytesToWrite() == 0 && socket->state() == QAbstractSocket::ConnectedState)
            ::shutdown(static_cast<int>(socket->socketDescriptor()), SHUT_WR);
    };
    connect(socket, &QTcpSocket::bytesWritten, socket, shutWrite);
    // Whatever the watcher still sends is read and thrown away, so its bytes do not pile up
    // unread.
    connect(socket, &QTcpSocket::readyRead, socket, [socket] { socket->readAll(); });
    connect(socket, &QTcpSocket::disconnected, this, [this, socket] { closedOne(socket); });
    // After closingMs_ the socket is closed even if the other end never closes. The guarded
    // pointer skips it if it was already deleted.
    QTimer::singleShot(closingMs_, this, [this, s = QPointer<QTcpSocket>(socket)] {
        if (s)
            closedOne(s);
    });
    socket->flush();
    shutWrite();
}

void WatcherHall::closedOne(QTcpSocket* socket)
{
    const auto it = std::find(closing_.begin(), closing_.end(), socket);
    // Both the disconnected signal and the timer can call here, and after an overflow abort
    // neither may find the socket. Only the first call for a socket still in closing_ acts.
    if (it == closing_.end())
        return;
    closing_.erase(it);
    socket->disconnect(this);
    if (socket->state() != QAbstractSocket::UnconnectedState)
        socket->abort();
    socket->deleteLater();
    if (closed() && onClosed)
        onClosed();
}

void WatcherHall::tick()
{
    // Silent seats are gathered first, because letGo erases from seats_ and would break this loop.
    std::vector<Seat*> silent;
    for (auto& seat : seats_) {
        sendTo(seat->socket, Heartbeat{held_});
        if (seat->heard.elapsed() > lostMs_)
            silent.push_back(seat.get());
    }
    for (Seat* seat : silent)
        letGo(seat, "no word from the watcher for " + std::to_string(lostMs_ / 1000) + " s", true);
}

}  // namespace kestamo::net
