/*
 * Local links join two ends inside one process. A write goes straight into the other end's inbox
 * through take(), which reads it on a later turn of the loop. Closing one end becomes the other
 * end's ended(), also on a later turn. LocalPlace keeps one listener: dial() pairs the dialler's
 * link with a new link that is handed to that listener on its owner's loop, or, when nobody
 * listens, returns a lone link that is told it was lost.
 */
#include "net/link/LinkPair.h"

#include <QTimer>

namespace kestamo::net {

std::pair<LocalLink*, LocalLink*> LocalLink::pair(QObject* ownerA, QObject* ownerB, const QString& keyA,
                                                  const QString& keyB)
{
    auto* a = new LocalLink(ownerA);
    auto* b = new LocalLink(ownerB);
    a->other_ = b;
    b->other_ = a;
    // Each end knows the other by the key given for that other end, so a's peerKey() returns keyB.
    a->otherKey_ = keyB;
    b->otherKey_ = keyA;
    // As a socket: connected on a later turn of the loop, never inside the call.
    for (LocalLink* end : {a, b})
        QMetaObject::invokeMethod(end, [end] { end->reached(); }, Qt::QueuedConnection);
    return {a, b};
}

LocalLink::~LocalLink()
{
    // An end deleted before it shut its write still tells the other end that it ended; once shut_
    // is set, that was told already.
    if (other_ && !shut_)
        other_->otherEnded();
}

void LocalLink::writeBytes(const QByteArray& bytes)
{
    if (!other_ || shut_ || state() == State::gone)
        return;
    other_->take(bytes);
}

void LocalLink::shutWrite()
{
    // Written bytes are on their way already: the end follows them.
    if (other_ && !shut_)
        other_->otherEnded();
    // Set only after the notice, so the notice goes once and every later write is dropped by
    // writeBytes().
    shut_ = true;
}

void LocalLink::drop()
{
    if (LocalLink* other = other_; other && !shut_)
        other->otherEnded();
    shut_ = true;
    // Clearing other_ cuts the pair for good: a drop after shutWrite() tells nothing twice, and
    // writes go nowhere.
    other_ = nullptr;
}

void LocalLink::dropWhenWritten()
{
    // What was written is in the other end's inbox already.
    drop();
    deleteLater();
}

void LocalLink::otherEnded()
{
    // Queued behind any read that take() queued already, so the other end's last bytes are read
    // before ended() runs.
    QMetaObject::invokeMethod(this, [this] { ended(); }, Qt::QueuedConnection);
}

std::string LocalPlace::listen(QObject* owner, std::function<void(Link*)> incoming)
{
    owner_ = owner;
    incoming_ = std::move(incoming);
    return {};
}

void LocalPlace::stopListening()
{
    owner_ = nullptr;
    incoming_ = {};
}

Link* LocalPlace::dial(QObject* owner)
{
    if (!owner_ || !incoming_) {
        auto* alone = new LocalLink(owner);
        // Told lost on a later turn, so the caller can set its events first.
        QMetaObject::invokeMethod(
            alone, [alone, name = name_] { alone->lost("nobody listens at " + name.toStdString()); },
            Qt::QueuedConnection);
        return alone;
    }
    // Gives each dialler its own key: with the name "local", the first is "local-dialler-1" and
    // the next "local-dialler-2".
    ++dialled_;
    auto [mine, theirs] =
        LocalLink::pair(owner, owner_, QStringLiteral("%1-dialler-%2").arg(name_).arg(dialled_), name_);
    QMetaObject::invokeMethod(
        owner_, [in = incoming_, theirs = QPointer<LocalLink>(theirs)] {
            // The listener's end may be deleted before the queued hand-over runs; the QPointer
            // then skips it.
            if (theirs)
                in(theirs);
        },
        Qt::QueuedConnection);
    return mine;
}

}  // namespace kestamo::net
