// A side's chat: lines to the other side, lines from it and lines the host
// passes on from watchers. Chat never stops a match: a line that cannot be
// taken is dropped and the person told.
#include "net/peer/Peer.h"

namespace kestamo::net {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

QString watcherName(const std::string& name) { return QStringLiteral("%1 (watching)").arg(q(name)); }

QString pastTheLimit(const QString& name, int dropped)
{
    return QStringLiteral("%1 sent more than %2 lines in %3 s; %4")
        .arg(name)
        .arg(kChatLines)
        .arg(kChatWindowMs / 1000)
        .arg(q(DropNotices::words(dropped)));
}

// Names a host passes lines on from: far more than it has watchers, but never without end.
constexpr std::size_t kMostSaidNames = 64;

}  // namespace

std::string Peer::sendChat(const std::string& text)
{
    if (const std::string why = chatRefusal(text); !why.empty())
        return why;
    if (outcome_.kind != PeerOutcome::Kind::playing)
        return "The match is over; nobody hears the line";
    if ((!link_ || !hs_.welcomed()) && watchers() == 0)
        return "Nobody is linked to hear the line";
    const std::int64_t now = chatClock_.elapsed();
    if (!ownChat_.take(now)) {
        const std::int64_t wait = (ownChat_.waitMs(now) + 999) / 1000;
        return "At most " + std::to_string(kChatLines) + " lines in " + std::to_string(kChatWindowMs / 1000) +
               " s; wait " + std::to_string(std::max<std::int64_t>(1, wait)) + " s";
    }
    if (hs_.welcomed())
        send(Chat{text});
    if (hall_)
        hall_->said(options_.name, text, false, nullptr);
    emit chat(q(options_.name), q(text));
    return {};
}

void Peer::onPeerChat(const Chat& c)
{
    const QString name = outcome_.peerName.empty() ? QStringLiteral("The other side") : q(outcome_.peerName);
    if (!peerChat_.take(chatClock_.elapsed())) {
        if (const int n = peerDropped_.drop(chatClock_.elapsed()); n > 0)
            emit status(pastTheLimit(name, n));
        return;
    }
    if (hall_ && !outcome_.peerName.empty())
        hall_->said(outcome_.peerName, c.text, false, nullptr);
    emit chat(name, q(c.text));
}

void Peer::onPeerSaid(const Said& c)
{
    // Only the host passes lines on, and only watchers' (a player's own come as chat).
    if (options_.host || !c.watcher)
        return onBadChat("a line passed on that only a host passes on, and only from a watcher");
    if (!saidChat_.count(c.name) && saidChat_.size() >= kMostSaidNames) {
        saidChat_.clear();
        saidDropped_.clear();
    }
    auto [it, fresh] = saidChat_.try_emplace(c.name, options_.times.chatWindowMs);
    if (!it->second.take(chatClock_.elapsed())) {
        auto [notices, first] = saidDropped_.try_emplace(c.name, options_.times.chatWindowMs);
        if (const int n = notices->second.drop(chatClock_.elapsed()); n > 0)
            emit status(pastTheLimit(watcherName(c.name), n));
        return;
    }
    emit chat(watcherName(c.name), q(c.text));
}

void Peer::onBadChat(const std::string& why)
{
    const int n = badDropped_.drop(chatClock_.elapsed());
    if (n == 1)
        emit status(QStringLiteral("A line of chat from the other side was dropped: %1").arg(q(why)));
    else if (n > 1)
        emit status(QStringLiteral("%1 lines of chat from the other side were dropped; the last: %2")
                        .arg(QString::number(n), q(why)));
}

}  // namespace kestamo::net
