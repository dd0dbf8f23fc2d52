#include "net/xmpp/XmppLink.h"

#include "net/protocol/Wire.h"
#include "net/xmpp/XmppLobby.h"

namespace kestamo::net {

namespace {

QString q(const std::string& s) { return QString::fromStdString(s); }

// What an invitation says of the game: shown before a person accepts, never trusted beyond that.
QMap<QString, QString> offerOf(const MatchSetup& setup, const std::string& code, bool watchers)
{
    const auto word = green::rulesOf(setup.format).word;
    return {
        {QStringLiteral("format"), QString::fromLatin1(word.data(), static_cast<qsizetype>(word.size()))},
        {QStringLiteral("shots"), QString::number(setup.shots)},
        {QStringLiteral("interact"), setup.interact ? QStringLiteral("yes") : QStringLiteral("no")},
        {QStringLiteral("rink"), QString::number(setup.rink)},
        {QStringLiteral("name"), q(setup.name1)},
        {QStringLiteral("watchers"), watchers ? QStringLiteral("yes") : QStringLiteral("no")},
        {QStringLiteral("code"), q(code)},
    };
}

// How long links wait for their stream to be resumed, and how much they may
// say meanwhile.
constexpr int kResumeWaitMs = 8000;
constexpr std::size_t kMaxHeld = 4096;

// Watch invitations not yet taken up: a host asked again and again by
// strangers keeps only so many.
constexpr std::size_t kMaxWatchInvites = 64;

bool goodId(const QString& id)
{
    if (id.size() != kTokenHexLength)
        return false;
    for (const QChar c : id)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return false;
    return true;
}

}  // namespace

std::optional<Invitation> readInvitation(const QString& from, const XmppElement& child)
{
    if (child.ns != QLatin1String(kMatchNs) || child.name != QLatin1String("invite") || from.indexOf(u'/') < 0)
        return std::nullopt;
    const auto& a = child.attrs;
    Invitation in;
    in.from = from;
    in.id = a.value(QStringLiteral("id"));
    const std::string code = a.value(QStringLiteral("code")).toStdString();
    const auto format = green::formatOfWord(a.value(QStringLiteral("format")).toStdString());
    bool shotsRead = false;
    const int shots = a.value(QStringLiteral("shots")).toInt(&shotsRead);
    const QString interact = a.value(QStringLiteral("interact"));
    const QString watchers = a.value(QStringLiteral("watchers"));
    const std::string name = a.value(QStringLiteral("name")).toStdString();
    if (!goodId(in.id) || !goodJoinCode(code) || !format || !shotsRead || shots < 1 || shots > 25 ||
        (interact != u"yes" && interact != u"no") || (watchers != u"yes" && watchers != u"no") || !goodName(name))
        return std::nullopt;
    in.setup.format = *format;
    in.setup.shots = shots;
    in.setup.interact = interact == u"yes";
    in.setup.name1 = name;
    in.watchers = watchers == u"yes";
    in.watch = a.value(QStringLiteral("watch")) == u"1";
    return in;
}

bool declineInvitation(XmppClient& client, const Invitation& invitation)
{
    return client.sendMessage(invitation.from, {QStringLiteral("decline"), QString::fromLatin1(kMatchNs),
                                                {{QStringLiteral("id"), invitation.id}}, {}});
}

QString bareJid(const QString& jid)
{
    const qsizetype slash = jid.indexOf(u'/');
    return (slash < 0 ? jid : jid.left(slash)).toLower();
}

// ---- the link ----

XmppLink::XmppLink(XmppPlace& place, const QString& peer, QObject* owner)
    : Link(owner), place_(&place), peer_(peer), token_(q(randomHex(4)))
{
}

XmppLink::~XmppLink()
{
    sayGone();
    if (place_)
        place_->forget(this);
}

bool XmppLink::deliver(const XmppElement& frame)
{
    const QString token = frame.attrs.value(QStringLiteral("s"));
    bool numbered = false;
    const quint64 n = frame.attrs.value(QStringLiteral("n")).toULongLong(&numbered);
    if (!numbered || n == 0 || token.isEmpty() || token.size() > 16)
        return false;
    // The first frame names the other end's link; a late one of a link
    // before it is not this link's.
    if (heardToken_.isEmpty()) {
        if (n != 1)
            return false;
        heardToken_ = token;
    } else if (token != heardToken_) {
        return false;
    }
    if (n <= heard_)
        return true;  // a copy of one already told
    if (n != heard_ + 1) {
        // Told as a lost link, so the match takes itself up again.
        lost("a frame sent over XMPP never arrived");
        return true;
    }
    const auto decoded =
        QByteArray::fromBase64Encoding(frame.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.isEmpty())
        return false;
    heard_ = n;
    // Over the cap, the frame reader says so and the conversation lets the link go.
    take(frameOfBytes(decoded.decoded));
    return true;
}

void XmppLink::invited(const QString& from, const std::string& code)
{
    peer_ = from;
    code_ = code;
    reached();
}

void XmppLink::writeBytes(const QByteArray& bytes)
{
    if (!place_ || peer_.isEmpty() || goneSaid_ || bytes.size() <= 4)
        return;
    place_->send(peer_, QStringLiteral("frame"),
                 {{QStringLiteral("s"), token_}, {QStringLiteral("n"), QString::number(++sent_)}},
                 QString::fromLatin1(bytes.mid(4).toBase64()));
}

// There is no connection to close: the other end is told in so many words.
void XmppLink::sayGone()
{
    if (goneSaid_ || !place_ || peer_.isEmpty())
        return;
    goneSaid_ = true;
    place_->send(peer_, QStringLiteral("gone"));
}

void XmppLink::shutWrite()
{
    sayGone();
}

void XmppLink::drop()
{
    sayGone();
    if (place_)
        place_->forget(this);
}

void XmppLink::dropWhenWritten()
{
    drop();
    deleteLater();
}

// ---- the place ----

XmppPlace::XmppPlace(XmppClient& client, bool host, QString opponent, QObject* parent)
    : QObject(parent), client_(client), host_(host), opponent_(bareJid(opponent))
{
    retry_.setInterval(2000);
    connect(&retry_, &QTimer::timeout, this, [this] { host_ ? inviteNow() : askNow(); });
    connect(&client_, &XmppClient::message, this, &XmppPlace::onMessage);
    connect(&client_, &XmppClient::presence, this, &XmppPlace::onPresence);
    connect(&client_, &XmppClient::offline, this, &XmppPlace::onOffline);
    reconnect_.setInterval(2000);
    connect(&reconnect_, &QTimer::timeout, this, [this] {
        if (client_.state() == XmppClient::State::online)
            return reconnect_.stop();
        if (account_ && client_.state() != XmppClient::State::connecting)
            client_.start(*account_);
    });
    connect(&client_, &XmppClient::online, &reconnect_, &QTimer::stop);
    // Available, or the server keeps what is sent to this account's bare JID
    // (an invitation, a request for one) from this connection.
    resumeWait_.setSingleShot(true);
    resumeWait_.setInterval(kResumeWaitMs);
    connect(&resumeWait_, &QTimer::timeout, this, [this] { resumedOrNot(); });
    jid_ = client_.jid();
    connect(&client_, &XmppClient::online, this, [this] {
        // A resumed stream keeps its presence and room; a new one says them again.
        if (suspended_ && resumedOrNot())
            return;
        held_.clear();
        jid_ = client_.jid();
        client_.sendPresence({}, {});
        if (!room_.isEmpty())
            enterRoom(host_ && incoming_ && (!opponentTaken_ || lobby_.watchers));
    });
    if (client_.state() == XmppClient::State::online)
        client_.sendPresence({}, {});
}

void XmppPlace::useRoom(const QString& room, const QString& nick)
{
    room_ = bareJid(room);
    nick_ = !nick.isEmpty() ? nick : bareJid(client_.jid()).section(u'@', 0, 0) + QStringLiteral("-") + q(randomHex(3));
    if (!host_)
        enterRoom(false);
}

void XmppPlace::enterRoom(bool showGame)
{
    QList<XmppElement> children;
    if (showGame) {
        if (const auto attrs = lobbyAttributesOf(lobby_)) {
            XmppElement game{QStringLiteral("game"), QString::fromLatin1(kGameNs), {}, {}};
            for (const auto& [key, value] : *attrs)
                game.attrs.insert(q(key), q(value));
            children << game;
        }
    }
    client_.enterRoom(room_ + QStringLiteral("/") + nick_, children);
}

XmppPlace::~XmppPlace()
{
    for (auto& [jid, link] : links_)
        link->place_ = nullptr;
    if (dialling_)
        dialling_->place_ = nullptr;
}

void XmppPlace::offer(const MatchSetup& setup, const std::string& code, bool watchers)
{
    offer_ = offerOf(setup, code, watchers);
    inviteId_ = q(randomHex(kTokenHexLength / 2));
    lobby_ = LobbyGame{GameOffer{kProtocolVersion, setup.name1, setup.format, setup.shots, setup.interact}, watchers,
                       bareJid(client_.jid()).toStdString()};
}

std::string XmppPlace::listen(QObject* owner, std::function<void(Link*)> incoming)
{
    if (!host_)
        return "a joiner does not take links";
    if (inviteId_.isEmpty())
        return "the host has no game to offer";
    owner_ = owner;
    incoming_ = std::move(incoming);
    if (!opponent_.isEmpty()) {
        inviteNow();
        retry_.start();
    }
    if (!room_.isEmpty())
        enterRoom(!opponentTaken_ || lobby_.watchers);
    return {};
}

void XmppPlace::stopListening()
{
    incoming_ = {};
    retry_.stop();
}

Link* XmppPlace::dial(QObject* owner)
{
    auto* link = new XmppLink(*this, QString(), owner);
    if (host_ || (opponent_.isEmpty() && room_.isEmpty())) {
        QMetaObject::invokeMethod(
            link, [link] { link->lost("no game to join was named"); }, Qt::QueuedConnection);
        return link;
    }
    // A try before this one that nobody answered is given up without a word.
    if (XmppLink* old = dialling_) {
        dialling_ = nullptr;
        old->abort();
    }
    dialling_ = link;
    // Without an opponent yet, the first game seen in the room names one.
    if (!opponent_.isEmpty()) {
        // The host hears when this side goes, as it would of a closed socket.
        client_.sendPresence(opponent_, {});
        askNow();
    }
    retry_.start();
    return link;
}

void XmppPlace::send(const QString& to, const QString& name, const QMap<QString, QString>& attrs, const QString& text)
{
    XmppElement e{name, QString::fromLatin1(kMatchNs), attrs, text};
    // While the connection is being taken up again, what the links say waits
    // for it; a stream that cannot be resumed drops it with the links. The
    // client knows of a drop before its offline signal reaches us: a frame
    // sent in between would be lost, so it waits too.
    if (suspended_ || (account_ && !links_.empty() && client_.state() != XmppClient::State::online)) {
        if (held_.size() < kMaxHeld)
            held_.push_back({to, std::move(e)});
        return;
    }
    client_.sendMessage(to, e);
}

void XmppPlace::inviteNow()
{
    if (!incoming_)
        return retry_.stop();
    QMap<QString, QString> attrs = offer_;
    attrs.insert(QStringLiteral("id"), inviteId_);
    send(invited_.isEmpty() ? opponent_ : invited_, QStringLiteral("invite"), attrs);
}

void XmppPlace::askNow()
{
    if (!dialling_)
        return retry_.stop();
    if (opponent_.isEmpty())
        return;
    send(opponent_, QStringLiteral("ask"), watching_ ? QMap<QString, QString>{{QStringLiteral("watch"), QStringLiteral("1")}}
                                                     : QMap<QString, QString>{});
}

bool XmppPlace::fromOpponent(const QString& from) const
{
    return opponent_.isEmpty() || bareJid(from) == opponent_;
}

void XmppPlace::onMessage(const QString& from, const XmppElement& child)
{
    if (child.ns != QLatin1String(kMatchNs))
        return;
    const auto it = links_.find(from);
    XmppLink* link = it == links_.end() ? nullptr : it->second;
    if (child.name == QLatin1String("frame")) {
        if (!link || !link->deliver(child))
            ++dropped_;
        return;
    }
    if (child.name == QLatin1String("gone")) {
        if (link)
            link->ended();
        return;
    }
    if (host_ && child.name == QLatin1String("decline")) {
        if (!incoming_ || !fromOpponent(from) || child.attrs.value(QStringLiteral("id")) != inviteId_ ||
            opponentTaken_)
            return void(++dropped_);
        retry_.stop();
        if (declined_)
            declined_(from);
        return;
    }
    const bool toWatch = child.attrs.value(QStringLiteral("watch")) == QLatin1String("1");
    if (host_ && child.name == QLatin1String("ask") && toWatch) {
        // Anyone may ask to watch: the host's door then admits or refuses
        // them in its own words, as it does a watcher at its port.
        if (!incoming_ || watchInvited_.size() >= kMaxWatchInvites)
            return void(++dropped_);
        watchInvited_.insert(from);
        QMap<QString, QString> attrs = offer_;
        attrs.insert(QStringLiteral("id"), inviteId_);
        attrs.insert(QStringLiteral("watch"), QStringLiteral("1"));
        return send(from, QStringLiteral("invite"), attrs);
    }
    if (host_ && child.name == QLatin1String("ask")) {
        if (!incoming_ || !fromOpponent(from))
            return void(++dropped_);
        invited_ = from;
        return inviteNow();
    }
    if (host_ && child.name == QLatin1String("accept") && toWatch) {
        if (!incoming_ || !watchInvited_.count(from) || child.attrs.value(QStringLiteral("id")) != inviteId_ || link)
            return void(++dropped_);
        watchInvited_.erase(from);
        auto* in = new XmppLink(*this, from, owner_);
        links_[from] = in;
        client_.sendPresence(from, {});
        in->reached();
        return incoming_(in);
    }
    if (host_ && child.name == QLatin1String("accept")) {
        if (!incoming_ || !fromOpponent(from) || child.attrs.value(QStringLiteral("id")) != inviteId_ || link)
            return void(++dropped_);
        // The first to accept is the opponent from now on: after a lost
        // link only that account is let back, and the game is no longer open.
        opponent_ = bareJid(from);
        retry_.stop();
        if (!opponentTaken_ && !room_.isEmpty()) {
            // On, the game stays in the room for watchers where it takes them.
            opponentTaken_ = true;
            lobby_.playing = true;
            enterRoom(lobby_.watchers);
        }
        opponentTaken_ = true;
        auto* in = new XmppLink(*this, from, owner_);
        links_[from] = in;
        client_.sendPresence(from, {});
        in->reached();
        return incoming_(in);
    }
    if (!host_ && child.name == QLatin1String("invite")) {
        const QString id = child.attrs.value(QStringLiteral("id"));
        const std::string code = child.attrs.value(QStringLiteral("code")).toStdString();
        if (!dialling_ || bareJid(from) != opponent_ || !goodId(id) || !goodJoinCode(code))
            return void(++dropped_);
        if (toWatch != watching_)
            return void(++dropped_);
        XmppLink* out = dialling_;
        dialling_ = nullptr;
        retry_.stop();
        links_[from] = out;
        QMap<QString, QString> attrs{{QStringLiteral("id"), id}};
        if (watching_)
            attrs.insert(QStringLiteral("watch"), QStringLiteral("1"));
        send(from, QStringLiteral("accept"), attrs);
        return out->invited(from, code);
    }
    ++dropped_;
}

void XmppPlace::onPresence(const QString& from, const QString& type, const QList<XmppElement>& children)
{
    if (type == QLatin1String("unavailable")) {
        if (const auto it = links_.find(from); it != links_.end())
            it->second->ended();
        return;
    }
    // A game shown in the room: the first that reads whole, not this side's
    // own, is the one to join or watch.
    if (host_ || room_.isEmpty() || !opponent_.isEmpty() || bareJid(from) != room_)
        return;
    for (const XmppElement& child : children) {
        if (child.name != QLatin1String("game") || child.ns != QLatin1String(kGameNs))
            continue;
        const LobbyReading read = readGameElement(child);
        const QString jid = read.game ? q(read.game->jid) : QString();
        const bool wanted = read.game && (watching_ ? read.game->watchers : !read.game->playing);
        if (!read.game || jid.toLower() == bareJid(client_.jid()) || !wanted) {
            ++dropped_;
            continue;
        }
        opponent_ = jid.toLower();
        if (dialling_) {
            client_.sendPresence(opponent_, {});
            askNow();
        }
        return;
    }
}

void XmppPlace::onOffline(const QString& why)
{
    // With an account to sign in again, the server may resume the stream
    // (stream management) under the same address: the links wait for that,
    // briefly, before they are given up.
    if (account_ && !suspended_ && !links_.empty()) {
        suspended_ = true;
        lostWhy_ = why;
        jidBefore_ = jid_;
        resumeWait_.start();
        client_.start(*account_);
        reconnect_.start();
        return;
    }
    loseLinks(why);
}

bool XmppPlace::resumedOrNot()
{
    if (!suspended_)
        return false;
    const bool resumed = client_.state() == XmppClient::State::online && client_.jid() == jidBefore_;
    suspended_ = false;
    resumeWait_.stop();
    std::vector<Held> held;
    held.swap(held_);
    if (!resumed) {
        loseLinks(lostWhy_);
        return false;
    }
    for (const Held& h : held)
        client_.sendMessage(h.to, h.element);
    return true;
}

void XmppPlace::loseLinks(const QString& why)
{
    suspended_ = false;
    held_.clear();
    const std::string words = "the XMPP connection was lost: " + why.toStdString();
    std::map<QString, XmppLink*> links;
    links.swap(links_);
    for (auto& [jid, link] : links)
        link->lost(words);
    if (XmppLink* out = dialling_) {
        dialling_ = nullptr;
        out->lost(words);
    }
    // The match waits for its own resume; the connection under it comes back first.
    if (account_ && client_.state() != XmppClient::State::online)
        reconnect_.start();
}

void XmppPlace::forget(XmppLink* link)
{
    for (auto it = links_.begin(); it != links_.end();)
        it = it->second == link ? links_.erase(it) : std::next(it);
    if (dialling_ == link)
        dialling_ = nullptr;
}

}  // namespace kestamo::net
