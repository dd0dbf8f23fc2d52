#pragma once
// One XMPP account's connection, on Qt's event loop: libstrophe does the
// protocol, the loop wakes it only when its socket or its own timers need it.
// Everything that arrives is held to small sizes, and only our namespaces
// are passed on; who sent it is the caller's to judge.
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>

class QSocketNotifier;
struct _xmpp_ctx_t;
struct _xmpp_conn_t;
struct _xmpp_stanza_t;
struct _xmpp_log_t;

namespace kestamo::net {

// One child element of a message or presence in one of our namespaces.
struct XmppElement {
    QString name;  // "frame", "invite", ...
    QString ns;    // "urn:kestamo:match:1"
    QMap<QString, QString> attrs;
    QString text;
};

struct XmppAccount {
    QString jid;          // name@domain, or name@domain/resource
    QString password;     // handed to libstrophe and forgotten here
    QString server;       // empty: the JID's domain, through its SRV record
    int port = 0;         // 0: the usual
    QString caFile;       // a CA to trust besides the system's
    QStringList trusted;  // SHA-256 fingerprints (hex) accepted for this server
};

class XmppClient : public QObject {
    Q_OBJECT
public:
    enum class State { offline, connecting, online, failed };

    // What we take from the other side, at most.
    static constexpr qsizetype kMaxFrameText = 90 * 1024;
    static constexpr qsizetype kMaxText = 2048;
    static constexpr qsizetype kMaxAttrValue = 512;
    static constexpr int kMaxAttrs = 16;
    static constexpr int kMaxChildren = 8;
    static constexpr qsizetype kMaxJid = 3071;

    explicit XmppClient(QObject* parent = nullptr);
    ~XmppClient() override;

    bool start(const XmppAccount& account);
    // Creates the account on its server by in-band registration, over TLS
    // and with the same certificate checks as signing in; registered() or
    // failed() tells how it went, and the connection is closed either way.
    // Sign in with start() afterwards.
    bool registerAccount(const XmppAccount& account);
    void stop();
    State state() const { return state_; }
    QString jid() const { return jid_; }
    QString error() const { return error_; }
    QString refusedFingerprint() const { return refusedFingerprint_; }

    // False when not online or the element is not one of ours.
    bool sendMessage(const QString& to, const XmppElement& child);
    // To everyone in a room this side is in (ROOM@SERVICE).
    bool sendRoomMessage(const QString& room, const XmppElement& child);
    bool sendPresence(const QString& to, const QList<XmppElement>& children, bool unavailable = false);
    // Enters a multi-user chat room as ROOM@SERVICE/NICK, with our children
    // in the presence (sent again the same way to change them), and, where
    // this entry made the room, opens it to others at once.
    bool enterRoom(const QString& roomNick, const QList<XmppElement>& children);

    // The roster, fetched at each sign-in and kept up to date by the
    // server's pushes: whether a bare or full JID is in it (false until it
    // has arrived).
    bool rosterLoaded() const { return rosterLoaded_; }
    bool inRoster(const QString& jid) const;
    QStringList roster() const;
    // Puts a contact on the roster and asks for its presence; false when not
    // online or `jid` is not a bare name@domain.
    bool addContact(const QString& bareJid, const QString& name = {});

    static QString fingerprintOfPem(const QByteArray& pem);
    // name@domain in the form the roster keeps: no resource, lower case.
    static QString bareOf(const QString& jid);
    static constexpr int kMaxRoster = 5000;

signals:
    void online(const QString& fullJid);
    void registered(const QString& bareJid);
    // The roster arrived or the server changed it.
    void rosterChanged();
    void failed(const QString& why);
    void offline(const QString& why);
    void message(const QString& from, const XmppElement& child);
    void presence(const QString& from, const QString& type, const QList<XmppElement>& children);

private:
    friend struct StropheGlue;

    void connEvent(int event, int error, void* streamError);
    bool prepare(const XmppAccount& account, bool resume);
    void registerFeatures(_xmpp_stanza_t* features);
    void registerTls(_xmpp_stanza_t* answer);
    void registerForm(_xmpp_stanza_t* answer);
    void registerDone(_xmpp_stanza_t* answer);
    void registerFail(const QString& why);
    void fetchRoster();
    void rosterResult(_xmpp_stanza_t* answer);
    void rosterPush(_xmpp_stanza_t* push);
    void readRosterItems(_xmpp_stanza_t* query);
    void pump();
    void watch(int fd);
    void unwatch();
    void rearm();
    void finish(State to, const QString& why);
    void handleStanza(_xmpp_stanza_t* stanza);
    bool sendStanza(_xmpp_stanza_t* stanza);
    bool sendMessageOfType(const char* type, const QString& to, const XmppElement& child);
    bool sendPresence(const QString& to, const QList<XmppElement>& children, bool unavailable, bool room);
    void release();
    void later(std::function<void()> signal);
    void flush();

    _xmpp_ctx_t* ctx_ = nullptr;
    _xmpp_conn_t* conn_ = nullptr;
    _xmpp_log_t* log_ = nullptr;
    QSocketNotifier* reader_ = nullptr;
    QSocketNotifier* writer_ = nullptr;
    QTimer tick_;
    QTimer deadline_;
    State state_ = State::offline;
    int fd_ = -1;
    bool pumping_ = false;
    bool flushQueued_ = false;
    QString caFile_;  // the CA file the connection was given
    bool closing_ = false;
    bool dropped_ = false;
    QString jid_;
    QString error_;
    QString refusedFingerprint_;
    QString reason_;
    QString host_;
    int port_ = 0;
    int connectErrno_ = 0;
    QString accountJid_;
    QStringList trusted_;
    QList<std::function<void()>> pending_;
    bool registering_ = false;
    bool featuresWatched_ = false;
    QByteArray registerName_;
    QByteArray registerPassword_;  // until sent, then wiped
    QHash<QString, QString> roster_;  // bare JID -> subscription
    bool rosterLoaded_ = false;
    QString rosterId_;
    QString rosterJid_;  // the session it was fetched in
    int nextId_ = 0;
};

}  // namespace kestamo::net

Q_DECLARE_METATYPE(kestamo::net::XmppElement)
