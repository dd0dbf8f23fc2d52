#pragma once
// The one XMPP connection the game keeps while a person is signed in: the
// lobby room, the invitations heard while no match is on, and the places a
// match's links come from. It outlives the Internet Match window while a
// match is on; otherwise closing the window signs out.
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <set>

#include "net/xmpp/XmppClient.h"
#include "platform/Keyring.h"
#include "net/xmpp/XmppLink.h"
#include "net/xmpp/XmppLobby.h"

namespace kestamo::net {

class InternetSession : public QObject {
    Q_OBJECT
public:
    explicit InternetSession(QObject* parent = nullptr);
    ~InternetSession() override;

    XmppClient& client() { return *client_; }
    // Where a remembered password is kept: the desktop's keyring, unless a
    // test has put another back-end in its place.
    Keyring& keyring() { return *keyring_; }
    static void setKeyringBackendMaker(std::function<std::unique_ptr<KeyringBackend>()> maker);
    // Starts signing in; false with client().error() when it cannot even start.
    bool signIn(const XmppAccount& account, const QString& room = {});
    void signOut();
    bool online() const { return client_->state() == XmppClient::State::online; }
    const XmppAccount& account() const { return account_; }
    XmppLobby* lobby() const { return lobby_.get(); }

    // Where this side's match finds its links. A host with no opponent is
    // shown in the lobby and takes whoever asks first from there.
    std::shared_ptr<XmppPlace> hostPlace(const QString& opponent);
    std::shared_ptr<XmppPlace> joinPlace(const QString& host, bool watch);
    // A match is on (or being set up): invitations are not offered meanwhile.
    void setBusy(bool busy) { busy_ = busy; }
    bool busy() const { return busy_; }
    // Invitations only from addresses the account's roster holds.
    void setOnlyFriends(bool only) { onlyFriends_ = only; }
    // Says no, and is not asked again by the same invitation.
    void decline(const Invitation& invitation);

signals:
    void signedIn(const QString& jid);
    void failed(const QString& why);
    void signedOut(const QString& why);
    void invited(const Invitation& invitation);
    // An invitation from an address not in the roster, while only friends may invite.
    void turnedAway(const QString& from);

private:
    void onMessage(const QString& from, const XmppElement& child);

    std::unique_ptr<XmppClient> client_;
    std::unique_ptr<Keyring> keyring_;
    std::unique_ptr<XmppLobby> lobby_;
    XmppAccount account_;
    QString room_;
    bool busy_ = false;
    bool onlyFriends_ = true;
    // Invitations already offered: a host asks again every few seconds.
    std::set<QString> heard_;
};

}  // namespace kestamo::net
