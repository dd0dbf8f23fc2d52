#pragma once
// A multi-user chat room as the lobby of open games: who is in it, the game
// each host shows in its presence, and the room's chat. Everything heard
// there is anyone's to say, so each game is read as LobbyGame reads it and
// each line of chat as the match's chat is checked; the rest is dropped.
#include <QObject>
#include <QString>
#include <QTimer>
#include <map>
#include <optional>

#include "net/discovery/LobbyGame.h"
#include "net/xmpp/XmppClient.h"

namespace kestamo::net {

inline constexpr const char* kLobbyNs = "urn:kestamo:lobby:1";
// A <game/> heard in a room's presence, read as the local network's record is.
LobbyReading readGameElement(const XmppElement& game);
// The room a server's games meet in unless a person names another.
QString defaultRoomOf(const QString& jid);

class XmppLobby : public QObject {
    Q_OBJECT
public:
    struct Person {
        QString nick;
        std::optional<LobbyGame> game;
    };

    // ROOM@SERVICE; the nick is made from the account's name.
    XmppLobby(XmppClient& client, const QString& room, QObject* parent = nullptr);
    ~XmppLobby() override;

    const QString& room() const { return room_; }
    const QString& nick() const { return nick_; }
    QString roomNick() const { return room_ + u'/' + nick_; }
    // Enters, or says again that this side shows no game (after hosting one).
    bool enter();
    void leave();
    bool inside() const { return inside_; }
    const std::map<QString, Person>& people() const { return people_; }
    // Say a line to the room; empty, or why not.
    QString say(const QString& text);

signals:
    void changed();
    void said(const QString& nick, const QString& text);

private:
    void onPresence(const QString& from, const QString& type, const QList<XmppElement>& children);
    void onMessage(const QString& from, const XmppElement& child);
    // The nick of ROOM@SERVICE/NICK when it is this room's, else empty.
    QString nickOf(const QString& from) const;

    XmppClient& client_;
    QString room_;
    QString nick_;
    bool inside_ = false;
    std::map<QString, Person> people_;
    // Until the room shows this side in it: a room just made by someone
    // else may still be locked to newcomers for a moment.
    QTimer confirm_;
    int tries_ = 0;
};

}  // namespace kestamo::net
