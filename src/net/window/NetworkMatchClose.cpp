// Leaving a match and closing its view: the other side is told, and a feed
// still telling it is let finish before it goes.
#include <QEventLoop>
#include <QHideEvent>
#include <QTimer>

#include "green/Green.h"
#include "net/window/NetworkChat.h"
#include "net/window/NetworkMatch.h"

namespace kestamo::net {

void NetworkMatch::leave(const std::string& reason)
{
    if (feed_)
        feed_->stop(reason);
    onFeedSignal();
}

void NetworkMatch::leaveAndWait(const std::string& reason, int ms)
{
    leave(reason);
    if (!feed_ || feedFinished_)
        return;
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    connect(feed_.get(), &MatchFeed::finished, &loop, &QEventLoop::quit);
    loop.exec();
}

void NetworkMatch::hideEvent(QHideEvent* event)
{
    chat->closeLine();
    chat->hide();
    QFrame::hideEvent(event);
}

void NetworkMatch::close()
{
    if (feed_ && feed_->going())
        feed_->stop(closedReason());
    unhook();
    tick_.stop();
    const bool onGreen = replayer_ && serial_ == green_.matchSerial();
    replayer_.reset();
    serial_ = -1;
    if (onGreen)
        green_.clearGreen();
    dropFeed();
    on_ = false;
    hide();
}

void NetworkMatch::dropFeed()
{
    if (!feed_)
        return;
    // A peer that has just stopped is still telling the other side; it goes
    // once it has, since cutting its socket now could lose that Stop.
    // Either way it goes later: this may run inside one of its socket's own
    // signals (a refusal, a close), which must return to a living socket.
    MatchFeed* old = feed_.release();
    old->disconnect();
    old->setParent(this);
    if (feedFinished_) {
        old->deleteLater();
        return;
    }
    connect(old, &MatchFeed::finished, old, &QObject::deleteLater);
    QTimer::singleShot(5000, old, &QObject::deleteLater);
}

}  // namespace kestamo::net
