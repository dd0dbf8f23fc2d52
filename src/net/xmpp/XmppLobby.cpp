/*
 * Keeps the state of one multi-user chat room used as a lobby. The client's presence and message
 * signals feed onPresence and onMessage, which keep a map from nick to the game that person shows
 * and pass on lines of chat. enter sends room presence and starts a timer that sends it again
 * until the room lists this side's own nick. Going offline empties the map, coming back online
 * enters again, and leave sends unavailable presence and clears everything.
 */
#include "net/xmpp/XmppLobby.h"

#include "net/protocol/Lockstep.h"
#include "net/protocol/Wire.h"
#include "net/xmpp/XmppLink.h"

namespace kestamo::net {

namespace {
// More would be a flood, not a lobby.
constexpr std::size_t kMaxPeople = 500;
// ++tries_ runs before the comparison, so the timer re-enters at tries 1 to 4. With the first
// enter that makes five attempts in all, spread over about ten seconds at 2000 ms.
constexpr int kConfirmMs = 2000;
constexpr int kMaxTries = 5;
}  // namespace

// Copies the element's attributes into the key/value list readLobbyGame takes, so a game heard in
// room presence passes the same checks as a local network record.
LobbyReading readGameElement(const XmppElement& game)
{
    Attributes attrs;
    for (auto it = game.attrs.cbegin(); it != game.attrs.cend(); ++it)
        attrs.emplace_back(it.key().toStdString(), it.value().toStdString());
    return readLobbyGame(attrs);
}

QString defaultRoomOf(const QString& jid)
{
    return QStringLiteral("kestamo@conference.") + bareJid(jid).section(u'@', 1);
}

XmppLobby::XmppLobby(XmppClient& client, const QString& room, QObject* parent)
    : QObject(parent), client_(client), room_(bareJid(room))
{
    // The local part of the bare JID, cut to 40 characters, plus a dash and three random hex
    // bytes. Two sessions of one account are thus less likely to clash on a nick.
    nick_ = bareJid(client_.jid()).section(u'@', 0, 0).left(40) + u'-' + QString::fromStdString(randomHex(3));
    confirm_.setSingleShot(true);
    confirm_.setInterval(kConfirmMs);
    connect(&confirm_, &QTimer::timeout, this, [this] {
        // Re-enters only while still inside and not yet listed by the room. A failed enterRoom
        // ends the retries.
        if (inside_ && !people_.count(nick_) && ++tries_ < kMaxTries && client_.enterRoom(roomNick(), {}))
            confirm_.start();
    });
    connect(&client_, &XmppClient::presence, this, &XmppLobby::onPresence);
    connect(&client_, &XmppClient::message, this, &XmppLobby::onMessage);
    connect(&client_, &XmppClient::offline, this, [this] {
        // The people seen belong to the lost session. Clearing inside_ lets the online handler
        // enter again.
        inside_ = false;
        people_.clear();
        emit changed();
    });
    // A new stream is a new session: the room is entered again.
    connect(&client_, &XmppClient::online, this, [this] {
        if (!room_.isEmpty() && !inside_)
            enter();
    });
}

XmppLobby::~XmppLobby()
{
    leave();
}

bool XmppLobby::enter()
{
    // inside_ is set only when the presence went out. Calling enter again while inside resets the
    // tries and re-sends presence with no game.
    if (room_.isEmpty() || !client_.enterRoom(roomNick(), {}))
        return false;
    inside_ = true;
    tries_ = 0;
    confirm_.start();
    return true;
}

void XmppLobby::leave()
{
    // Unavailable presence is sent only when inside. The timer stops either way, so no retry
    // re-enters after leaving.
    if (inside_)
        client_.sendPresence(roomNick(), {}, true);
    confirm_.stop();
    inside_ = false;
    people_.clear();
}

QString XmppLobby::say(const QString& text)
{
    // The chat check runs first, so its reason is returned ahead of "not in the lobby".
    if (const std::string why = chatRefusal(text.toStdString()); !why.empty())
        return QString::fromStdString(why);
    if (!inside_ || !client_.sendRoomMessage(room_, {QStringLiteral("say"), QString::fromLatin1(kLobbyNs), {}, text}))
        return QStringLiteral("You are not in the lobby.");
    return {};
}

QString XmppLobby::nickOf(const QString& from) const
{
    const qsizetype slash = from.indexOf(u'/');
    // slash <= 0 rejects both a JID with no resource and one starting with '/'. room@service/ann
    // gives ann; another room gives empty.
    if (slash <= 0 || bareJid(from.left(slash)) != room_)
        return {};
    return from.mid(slash + 1);
}

void XmppLobby::onPresence(const QString& from, const QString& type, const QList<XmppElement>& children)
{
    const QString nick = nickOf(from);
    if (nick.isEmpty())
        return;
    if (type == QLatin1String("unavailable")) {
        // changed is emitted only when a nick was actually removed.
        if (people_.erase(nick))
            emit changed();
        return;
    }
    // Past 500 people newcomers are ignored, but people already listed still get updates.
    if (!people_.count(nick) && people_.size() >= kMaxPeople)
        return;
    Person person{nick, std::nullopt};
    // Only the first game element in the game namespace is read. Presence without one leaves game
    // empty, so a host that stops showing its game is listed with none.
    for (const XmppElement& child : children) {
        if (child.name != QLatin1String("game") || child.ns != QLatin1String(kGameNs))
            continue;
        // A game that does not read whole is shown as none.
        person.game = readGameElement(child).game;
        break;
    }
    people_[nick] = std::move(person);
    emit changed();
}

void XmppLobby::onMessage(const QString& from, const XmppElement& child)
{
    if (child.ns != QLatin1String(kLobbyNs))
        return;
    const QString nick = nickOf(from);
    // Lines from outside this room, other element names, or text the match chat would refuse are
    // dropped without a signal.
    if (nick.isEmpty() || child.name != QLatin1String("say") || !chatRefusal(child.text.toStdString()).empty())
        return;
    emit said(nick, child.text);
}

}  // namespace kestamo::net
