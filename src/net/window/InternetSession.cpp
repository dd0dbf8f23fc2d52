/*
 * Keeps one XmppClient and one Keyring for the life of the session and turns the client's signals
 * into the session's own. signIn first signs out, then starts the client; once it is online the
 * session sends presence and, if a room is set, enters the lobby. Incoming match messages pass
 * through onMessage, which drops anything that is not a fresh invitation before emitting invited
 * or turnedAway. hostPlace and joinPlace build each match's XmppPlace on this same client and
 * account.
 */
#include "net/window/InternetSession.h"

namespace kestamo::net {

namespace {
// A host inviting again and again fills no memory.
constexpr std::size_t kMaxHeard = 256;

std::function<std::unique_ptr<KeyringBackend>()>& keyringMaker()
{
    // Empty until setKeyringBackendMaker is called; a session reads it only in its constructor, so
    // a maker set later affects only sessions made after.
    static std::function<std::unique_ptr<KeyringBackend>()> maker;
    return maker;
}
}  // namespace

void InternetSession::setKeyringBackendMaker(std::function<std::unique_ptr<KeyringBackend>()> maker)
{
    keyringMaker() = std::move(maker);
}

InternetSession::InternetSession(QObject* parent)
    : QObject(parent),
      client_(std::make_unique<XmppClient>()),
      keyring_(keyringMaker() ? std::make_unique<Keyring>(keyringMaker()()) : std::make_unique<Keyring>())
{
    connect(client_.get(), &XmppClient::online, this, [this](const QString& jid) {
        // Available, so what friends send to the bare address reaches this connection.
        client_->sendPresence({}, {});
        // signIn's signOut resets lobby_, so the lobby is built at most once per sign-in; an empty
        // room_ means no lobby at all.
        if (!lobby_ && !room_.isEmpty()) {
            lobby_ = std::make_unique<XmppLobby>(*client_, room_);
            lobby_->enter();
        }
        emit signedIn(jid);
    });
    connect(client_.get(), &XmppClient::failed, this, &InternetSession::failed);
    connect(client_.get(), &XmppClient::offline, this, &InternetSession::signedOut);
    connect(client_.get(), &XmppClient::message, this, &InternetSession::onMessage);
}

InternetSession::~InternetSession()
{
    // The lobby was built on *client_, so it is dropped here first, before the client goes with
    // the other members.
    lobby_.reset();
}

bool InternetSession::signIn(const XmppAccount& account, const QString& room)
{
    signOut();
    account_ = account;
    // An empty room is replaced by defaultRoomOf the account's address.
    room_ = room.isEmpty() ? defaultRoomOf(account.jid) : bareJid(room);
    heard_.clear();
    return client_->start(account);
}

void InternetSession::signOut()
{
    lobby_.reset();
    if (client_->state() == XmppClient::State::online || client_->state() == XmppClient::State::connecting)
        client_->stop();
    // Overwrites the password's characters before the account is reset to empty.
    account_.password.fill(u'\0');
    account_ = {};
}

std::shared_ptr<XmppPlace> InternetSession::hostPlace(const QString& opponent)
{
    auto place = std::make_shared<XmppPlace>(*client_, true, opponent);
    place->reconnectWith(account_);
    // Only an open offer, with no opponent named, is shown in the lobby, under the lobby's room
    // and this side's nick there.
    if (opponent.isEmpty() && lobby_)
        place->useRoom(lobby_->room(), lobby_->nick());
    return place;
}

std::shared_ptr<XmppPlace> InternetSession::joinPlace(const QString& host, bool watch)
{
    auto place = std::make_shared<XmppPlace>(*client_, false, host);
    place->reconnectWith(account_);
    if (watch)
        place->watch();
    return place;
}

void InternetSession::decline(const Invitation& invitation)
{
    declineInvitation(*client_, invitation);
}

void InternetSession::onMessage(const QString& from, const XmppElement& child)
{
    if (child.ns != QLatin1String(kMatchNs) || child.name != QLatin1String("invite") || busy_)
        return;
    const std::optional<Invitation> in = readInvitation(from, child);
    // An invitation to watch answers this side's own asking: the place takes it.
    if (!in || in->watch)
        return;
    // Once kMaxHeard ids are held, every new invitation is dropped until the next signIn clears
    // the set.
    if (heard_.count(in->id) || heard_.size() >= kMaxHeard)
        return;
    // Recorded before the roster check, so a stranger who repeats one invitation raises turnedAway
    // only once.
    heard_.insert(in->id);
    if (onlyFriends_ && !client_->inRoster(bareJid(from)))
        return emit turnedAway(bareJid(from));
    emit invited(*in);
}

}  // namespace kestamo::net
