#pragma once
// A network match carried over an XMPP account: each link is a conversation
// with one full JID, every frame base64 in a <frame/> of a normal message.
// The host invites its opponent (or answers whoever asks first), and only
// the JID that accepted the invitation is heard; frames from anyone else are
// dropped unread and counted.
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <functional>
#include <map>
#include <set>
#include <vector>
#include <optional>
#include <string>

#include "net/discovery/LobbyGame.h"
#include "net/link/Link.h"
#include "net/protocol/Lockstep.h"
#include "net/xmpp/XmppClient.h"

namespace kestamo::net {

inline constexpr const char* kMatchNs = "urn:kestamo:match:1";

// A JID without its resource.
QString bareJid(const QString& jid);

class XmppPlace;

// An invitation as the person asked reads it, every field checked; nothing
// when any will not do.
struct Invitation {
    QString from;  // the inviter's full JID
    QString id;
    MatchSetup setup;  // format, shots, knocking and the host's name
    bool watchers = false;
    bool watch = false;  // an invitation to watch, not to play
};
std::optional<Invitation> readInvitation(const QString& from, const XmppElement& child);
// Says no to an invitation, so the one who sent it stops asking.
bool declineInvitation(XmppClient& client, const Invitation& invitation);

class XmppLink : public Link {
public:
    XmppLink(XmppPlace& place, const QString& peer, QObject* owner);
    ~XmppLink() override;

    QString peerKey() const override { return bareJid(peer_); }
    std::string offeredCode() const override { return code_; }
    const QString& peer() const { return peer_; }

private:
    friend class XmppPlace;
    // A frame as it came; false when it is no frame of this link's.
    bool deliver(const XmppElement& frame);
    void invited(const QString& from, const std::string& code);

    void writeBytes(const QByteArray& bytes) override;
    void shutWrite() override;
    void drop() override;
    void dropWhenWritten() override;
    void sayGone();

    QPointer<XmppPlace> place_;
    QString peer_;
    std::string code_;
    bool goneSaid_ = false;
    // Frames are numbered on each link, so that one the servers lost, or a
    // copy of one, is found out here rather than by the match.
    QString token_;
    quint64 sent_ = 0;
    QString heardToken_;
    quint64 heard_ = 0;
};

class XmppPlace : public QObject, public LinkPlace {
    Q_OBJECT
public:
    // `opponent`: the host's, whom to invite (empty: whoever asks first);
    // a joiner's or a watcher's, whose game to join or watch.
    XmppPlace(XmppClient& client, bool host, QString opponent, QObject* parent = nullptr);
    // This side dials to watch, not to play.
    void watch() { watching_ = true; }
    // A multi-user chat room as a lobby (ROOM@SERVICE): the host shows its
    // open game there; a joiner or watcher without an opponent takes the
    // first game it sees there, never its own.
    void useRoom(const QString& room, const QString& nick = {});
    // The invited opponent said no: the host stops inviting and is told who.
    void onDeclined(std::function<void(const QString& from)> told) { declined_ = std::move(told); }
    ~XmppPlace() override;

    // The host's game, as its invitation carries it.
    void offer(const MatchSetup& setup, const std::string& code, bool watchers) override;

    std::string listen(QObject* owner, std::function<void(Link*)> incoming) override;
    void stopListening() override;
    Link* dial(QObject* owner) override;

    // The other side's account (name@server) once known: named, or the first to accept.
    const QString& opponent() const { return opponent_; }
    std::string peerAddress() const override { return opponent_.toStdString(); }
    // Frames and requests from JIDs that are no link's, dropped unread.
    int dropped() const { return dropped_; }
    // How often the host invites again, and a joiner asks again, while nobody answers.
    void setRetryMs(int ms) { retry_.setInterval(ms); }
    // The account to sign in with again when the connection is lost, every
    // retry until the server answers; without it a lost connection stays lost.
    void reconnectWith(const XmppAccount& account) { account_ = account; }

private:
    friend class XmppLink;
    void onMessage(const QString& from, const XmppElement& child);
    void onPresence(const QString& from, const QString& type, const QList<XmppElement>& children);
    void enterRoom(bool showGame);
    void onOffline(const QString& why);
    // True when the stream came back as it was, the links with it.
    bool resumedOrNot();
    void loseLinks(const QString& why);
    void inviteNow();
    void askNow();
    void send(const QString& to, const QString& name, const QMap<QString, QString>& attrs = {},
              const QString& text = {});
    void forget(XmppLink* link);
    bool fromOpponent(const QString& from) const;

    XmppClient& client_;
    bool host_;
    QString opponent_;
    // The host's invitation.
    QMap<QString, QString> offer_;
    LobbyGame lobby_;
    QString room_;
    QString nick_;
    bool opponentTaken_ = false;  // the host's game is no longer open
    QString inviteId_;
    QString invited_;  // the full JID last invited on its asking
    std::set<QString> watchInvited_;  // full JIDs invited to watch
    bool watching_ = false;
    QPointer<QObject> owner_;
    std::function<void(Link*)> incoming_;
    // The joiner's link until an invitation comes.
    QPointer<XmppLink> dialling_;
    std::map<QString, XmppLink*> links_;
    QTimer retry_;
    std::optional<XmppAccount> account_;
    QTimer reconnect_;
    // The connection lost under open links, waiting to be resumed.
    struct Held {
        QString to;
        XmppElement element;
    };
    bool suspended_ = false;
    QString jid_;  // this side's full JID when last online
    QString jidBefore_;
    QString lostWhy_;
    std::vector<Held> held_;
    QTimer resumeWait_;
    int dropped_ = 0;
    std::function<void(const QString&)> declined_;
};

}  // namespace kestamo::net
