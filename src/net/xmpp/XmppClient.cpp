/*
 * Wraps a libstrophe XMPP connection in a Qt object run entirely from the GUI thread's event loop.
 * Socket notifiers and a short single-shot tick call pump, which runs libstrophe passes until the
 * socket has been quiet for a few passes. libstrophe's C callbacks enter through StropheGlue and
 * change the client's state; anything meant for listeners is queued with later and emitted by
 * flush on a later loop turn, so no slot runs inside libstrophe. start signs in, resuming a
 * dropped session where it can, while registerAccount opens a bare stream and drives STARTTLS and
 * in-band registration by hand; both go through prepare and share one deadline. Once online, the
 * client reads and builds only elements in its own namespace, within size limits, and keeps a
 * roster map fed by the server's answers and pushes.
 */
#include "net/xmpp/XmppClient.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <strophe.h>

#include <QCryptographicHash>
#include <QHash>
#include <QLoggingCategory>
#include <QPointer>
#include <QRegularExpression>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <mutex>

// Messages below warning level, including the filtered libstrophe lines logged with qCDebug,
// appear only when this category's debug output is turned on.
Q_LOGGING_CATEGORY(lcXmpp, "kestamo.xmpp", QtWarningMsg)

namespace kestamo::net {

namespace {

// Every element built for the wire must have a namespace starting with this prefix, and incoming
// children are read only when theirs does.
constexpr const char* kOurNs = "urn:kestamo:";
// A "frame" element in this namespace may carry up to kMaxFrameText of text; every other element
// is held to kMaxText.
constexpr const char* kMatchNs = "urn:kestamo:match:1";
// The tick runs only while signing in or signing out, so libstrophe's own timers get served; rearm
// restarts it after each pump.
constexpr int kTickMs = 20;
// Sign-in and account creation share this limit; when it passes while still connecting, the
// deadline handler in the constructor fails the attempt.
constexpr int kSignInMs = 30000;
// libstrophe reads 4 KB a pass, and TLS may hold the rest of a 16 KB record
// where the socket notifier cannot see it: a few passes past a quiet socket
// drain it.
constexpr int kQuietPasses = 4;
// Caps one pump call so a flood of input cannot hold the GUI thread. When the cap is reached, pump
// schedules another pump for the next loop turn.
constexpr int kMaxPasses = 256;

// libstrophe's socket and certificate callbacks carry no user data: they
// find their client through its context, one a client (0.12 leaves a
// certificate's connection unset). Only the GUI thread touches this.
QHash<const xmpp_ctx_t*, XmppClient*>& clients()
{
    // Each prepare that starts afresh inserts a new context, and release removes it before
    // freeing, so a stale context never finds a client.
    static QHash<const xmpp_ctx_t*, XmppClient*> map;
    return map;
}

bool readable(int fd)
{
    // A zero timeout makes this a probe that never blocks: it reports data already waiting on the
    // socket and nothing more.
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// What came from elsewhere, fit for one line of plain text.
QString plain(const QString& text, qsizetype max = 200)
{
    // Keeps at most max characters and turns every non-printable one into a space; simplified then
    // trims and merges runs. Example: "a\n\tb" becomes "a  b", then "a b".
    QString out;
    for (QChar c : text.left(max))
        out += (c.isPrint() || c == u' ') ? c : QChar(u' ');
    return out.simplified();
}

// Pairs hex digits in upper case: "ab12" gives "AB:12". A trailing odd digit is dropped.
QString withColons(const QString& hex)
{
    QStringList pairs;
    for (qsizetype i = 0; i + 1 < hex.size(); i += 2)
        pairs << hex.mid(i, 2).toUpper();
    return pairs.join(u':');
}

// Keeps letters and digits in lower case, so "AB:12 cd" gives "ab12cd". Trusted fingerprints
// written with colons or spaces then compare equal to fingerprintOfPem's lowercase hex.
QString normalFingerprint(const QString& text)
{
    QString out;
    for (QChar c : text)
        if (c.isLetterOrNumber())
            out += c.toLower();
    return out;
}

bool xmlName(const QString& name)
{
    // A letter or underscore, then up to 63 more name characters: 1 to 64 in all.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9._-]{0,63}$"));
    return re.match(name).hasMatch();
}

qsizetype textLimit(const QString& name, const QString& ns)
{
    // The same limit is applied on the way in (readElement) and on the way out (buildElement).
    return (name == u"frame" && ns == QLatin1String(kMatchNs)) ? XmppClient::kMaxFrameText
                                                                : XmppClient::kMaxText;
}

const char* streamCondition(xmpp_error_type_t type)
{
    // Maps libstrophe's stream error types to condition names for messages; any value not listed
    // falls through to "undefined-condition".
    switch (type) {
    case XMPP_SE_BAD_FORMAT: return "bad-format";
    case XMPP_SE_BAD_NS_PREFIX: return "bad-namespace-prefix";
    case XMPP_SE_CONFLICT: return "conflict";
    case XMPP_SE_CONN_TIMEOUT: return "connection-timeout";
    case XMPP_SE_HOST_GONE: return "host-gone";
    case XMPP_SE_HOST_UNKNOWN: return "host-unknown";
    case XMPP_SE_IMPROPER_ADDR: return "improper-addressing";
    case XMPP_SE_INTERNAL_SERVER_ERROR: return "internal-server-error";
    case XMPP_SE_INVALID_FROM: return "invalid-from";
    case XMPP_SE_INVALID_ID: return "invalid-id";
    case XMPP_SE_INVALID_NS: return "invalid-namespace";
    case XMPP_SE_INVALID_XML: return "invalid-xml";
    case XMPP_SE_NOT_AUTHORIZED: return "not-authorized";
    case XMPP_SE_POLICY_VIOLATION: return "policy-violation";
    case XMPP_SE_REMOTE_CONN_FAILED: return "remote-connection-failed";
    case XMPP_SE_RESOURCE_CONSTRAINT: return "resource-constraint";
    case XMPP_SE_RESTRICTED_XML: return "restricted-xml";
    case XMPP_SE_SEE_OTHER_HOST: return "see-other-host";
    case XMPP_SE_SYSTEM_SHUTDOWN: return "system-shutdown";
    case XMPP_SE_UNDEFINED_CONDITION: return "undefined-condition";
    case XMPP_SE_UNSUPPORTED_ENCODING: return "unsupported-encoding";
    case XMPP_SE_UNSUPPORTED_STANZA_TYPE: return "unsupported-stanza-type";
    case XMPP_SE_UNSUPPORTED_VERSION: return "unsupported-version";
    case XMPP_SE_XML_NOT_WELL_FORMED: return "xml-not-well-formed";
    }
    return "undefined-condition";
}

QString domainOf(const QString& jid)
{
    QString rest = jid.section(u'/', 0, 0);
    return rest.section(u'@', -1);
}

}  // namespace

// The C callbacks, with libstrophe's exact types, handing over to the client.
struct StropheGlue {
    static void connEvent(xmpp_conn_t*, xmpp_conn_event_t event, int error, xmpp_stream_error_t* se,
                          void* userdata)
    {
        // userdata is the client handed to xmpp_connect_client or xmpp_connect_raw.
        static_cast<XmppClient*>(userdata)->connEvent(event, error, se);
    }

    static int socket(xmpp_conn_t* conn, void* sock)
    {
        // This runs for each new socket before it connects, so the read and write notifiers are in
        // place before any traffic.
        if (XmppClient* self = clients().value(xmpp_conn_get_context(conn)))
            self->watch(*static_cast<int*>(sock));
        // Small stanzas one at a time: without this each waits on the last
        // one's acknowledgement, some 40 ms a bowl.
        const int on = 1;
        ::setsockopt(*static_cast<int*>(sock), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        // TCP keepalive finds a dead link while we sleep, with no timer of ours.
        return xmpp_sockopt_cb_keepalive(conn, sock);
    }

    // Returns 1 to accept the certificate and 0 to refuse it. It is accepted only when its SHA-256
    // fingerprint is one the account trusts; with no client found for the context, it is refused.
    static int certFail(const xmpp_tlscert_t* cert, const char* why)
    {
        XmppClient* self = clients().value(xmpp_tlscert_get_ctx(cert));
        if (!self)
            return 0;
        const char* pem = xmpp_tlscert_get_pem(cert);
        const QString fp = XmppClient::fingerprintOfPem(QByteArray(pem ? pem : ""));
        // An empty fingerprint (a PEM that could not be read) never matches, even if the trusted
        // list holds an empty entry.
        if (!fp.isEmpty() && self->trusted_.contains(fp))
            return 1;
        // The refused fingerprint is kept so it can be shown and trusted later. The reason is set
        // only if no earlier reason was recorded, and the first one wins.
        self->refusedFingerprint_ = fp;
        if (self->reason_.isEmpty())
            self->reason_ = QStringLiteral("The server's certificate is not trusted: %1; its SHA-256 fingerprint is %2.")
                                .arg(plain(QString::fromUtf8(why ? why : "unknown reason")),
                                     fp.isEmpty() ? QStringLiteral("unknown") : withColons(fp));
        return 0;
    }

    // A handler of libstrophe's calling one of our members; 1 keeps the
    // handler for the next stanza, 0 lets it go. `Kind` keeps handlers of one
    // member apart: libstrophe takes each handler function once only.
    template <void (XmppClient::*Member)(xmpp_stanza_t*), int Keep, int Kind = 0>
    static int call(xmpp_conn_t*, xmpp_stanza_t* stanza, void* userdata)
    {
        (static_cast<XmppClient*>(userdata)->*Member)(stanza);
        // The returned value tells libstrophe whether to keep the handler after this stanza.
        return Keep;
    }
    // message and presence both call handleStanza; different Kind values make them two distinct
    // functions, so libstrophe accepts both handlers.
    static constexpr auto message = &call<&XmppClient::handleStanza, 1, 0>;
    static constexpr auto presence = &call<&XmppClient::handleStanza, 1, 1>;
    // Kept for the life of the connection: each roster push from the server arrives here.
    static constexpr auto rosterPush = &call<&XmppClient::rosterPush, 1>;
    // Creating an account: the stream's features, the answer to STARTTLS,
    // and the server's answers to our two requests.
    static constexpr auto features = &call<&XmppClient::registerFeatures, 1>;
    // These four are one-shot (0): each waits for a single answer and is removed once it has run.
    static constexpr auto tls = &call<&XmppClient::registerTls, 0>;
    static constexpr auto registerForm = &call<&XmppClient::registerForm, 0>;
    static constexpr auto registerDone = &call<&XmppClient::registerDone, 0>;
    static constexpr auto rosterResult = &call<&XmppClient::rosterResult, 0>;

    // libstrophe's debug lines carry whole stanzas, the login among them:
    // none is kept or printed. One of them is the only place 0.12 tells why
    // a TCP connect failed.
    static void log(void* userdata, xmpp_log_level_t level, const char* area, const char* msg)
    {
        if (!msg)
            return;
        auto* self = static_cast<XmppClient*>(userdata);
        // The debug line carries the errno as text after this prefix; atoi reads those digits, and
        // connEvent uses the value when libstrophe reports no error of its own.
        static constexpr char kConnectFailed[] = "connection failed, error ";
        if (level == XMPP_LEVEL_DEBUG && self->state_ == XmppClient::State::connecting &&
            std::strncmp(msg, kConnectFailed, sizeof kConnectFailed - 1) == 0) {
            self->connectErrno_ = std::atoi(msg + sizeof kConnectFailed - 1);
            return;
        }
        // Debug and info lines stop here, so no stanza text, the login among them, reaches the
        // log.
        if (level < XMPP_LEVEL_WARN)
            return;
        const QString text = QString::fromUtf8(msg);
        // Only while connecting and only if nothing set a reason yet: the first recognised warning
        // becomes the reason shown when the attempt fails.
        if (self->state_ == XmppClient::State::connecting && self->reason_.isEmpty()) {
            if (text.contains(u"Cannot authenticate"))
                self->reason_ = QStringLiteral("The server refused the name or password of %1.").arg(self->accountJid_);
            else if (text.contains(u"TLS is not supported"))
                self->reason_ = QStringLiteral("The server does not offer encryption, and signing in without it is refused.");
        }
        // Only warnings and errors get this far, cut to 300 plain characters.
        qCDebug(lcXmpp) << "libstrophe" << area << plain(text, 300);
    }
};

XmppClient::XmppClient(QObject* parent) : QObject(parent)
{
    // libstrophe's global setup and the SIGPIPE setting happen once per process, however many
    // clients are made.
    static std::once_flag once;
    std::call_once(once, [] {
        xmpp_initialize();
        // libstrophe and OpenSSL write to the socket with plain send(): a
        // server that went away would end the whole program with SIGPIPE
        // instead of a lost connection this side can take up again.
        std::signal(SIGPIPE, SIG_IGN);
    });
    // log_ keeps this pointer as userdata for every context made later; the destructor deletes it
    // only after release has freed the context.
    log_ = new xmpp_log_t{&StropheGlue::log, this};
    tick_.setSingleShot(true);
    tick_.setInterval(kTickMs);
    connect(&tick_, &QTimer::timeout, this, &XmppClient::pump);
    deadline_.setSingleShot(true);
    // Acts only while still connecting. closing_ makes connEvent ignore the disconnect that
    // follows, so only this failure is reported.
    connect(&deadline_, &QTimer::timeout, this, [this] {
        if (state_ != State::connecting)
            return;
        closing_ = true;
        xmpp_disconnect(conn_);
        finish(State::failed, QStringLiteral("The server at %1 did not finish %2 within %3 seconds.")
                                  .arg(host_, registering_ ? QStringLiteral("creating the account")
                                                           : QStringLiteral("signing in"))
                                  .arg(kSignInMs / 1000));
        // The pump lets libstrophe carry out the disconnect and queues the flush that emits the
        // failed signal.
        pump();
    });
}

XmppClient::~XmppClient()
{
    // Queued signals are dropped first, so none is emitted for an object being destroyed.
    pending_.clear();
    if (conn_ && state_ == State::online) {
        // A short goodbye, so the server ends the session now rather than
        // keeping it for a resume that never comes.
        closing_ = true;
        xmpp_disconnect(conn_);
        // At most 30 passes of up to 10 ms each, about 300 ms, for the goodbye to reach the
        // server.
        for (int i = 0; i < 30 && !xmpp_conn_is_disconnected(conn_); ++i)
            xmpp_run_once(ctx_, 10);
    }
    // Set again so any connection event raised while releasing is treated as expected and ignored.
    closing_ = true;
    release();
    delete log_;
}

// The notifiers go before the socket does, and the connection is released before its context,
// which frees it.
void XmppClient::release()
{
    unwatch();
    if (conn_) {
        xmpp_conn_release(conn_);
        conn_ = nullptr;
    }
    if (ctx_) {
        clients().remove(ctx_);
        xmpp_ctx_free(ctx_);
        ctx_ = nullptr;
    }
}

// With resume, the context, the connection with its handlers, the roster and the CA file are kept;
// otherwise all are replaced. Returns false only when libstrophe could not make a context or a
// connection.
bool XmppClient::prepare(const XmppAccount& account, bool resume)
{
    // Stored normalized, so certFail can compare them directly with fingerprintOfPem's output.
    trusted_.clear();
    for (const QString& fp : account.trusted)
        trusted_ << normalFingerprint(fp);
    // host_ and port_ are used in this file only in the wording of messages; a port of 0 is shown
    // as 5222.
    host_ = account.server.isEmpty() ? domainOf(account.jid) : account.server;
    port_ = account.port ? account.port : 5222;

    if (!resume) {
        release();
        caFile_.clear();
        roster_.clear();
        rosterLoaded_ = false;
        ctx_ = xmpp_ctx_new(nullptr, log_);
        conn_ = ctx_ ? xmpp_conn_new(ctx_) : nullptr;
        if (!conn_) {
            release();
            error_ = QStringLiteral("The connection could not be set up.");
            state_ = State::failed;
            return false;
        }
        clients().insert(ctx_, this);
        // Sign-in is refused unless the stream is encrypted.
        xmpp_conn_set_flags(conn_, XMPP_CONN_FLAG_MANDATORY_TLS);
        xmpp_conn_set_certfail_handler(conn_, &StropheGlue::certFail);
        xmpp_conn_set_sockopt_callback(conn_, &StropheGlue::socket);
        // The handlers are added once per connection; a resumed connection keeps them, so adding
        // them again on resume would duplicate nothing useful.
        xmpp_handler_add(conn_, StropheGlue::message, nullptr, "message", nullptr, this);
        xmpp_handler_add(conn_, StropheGlue::presence, nullptr, "presence", nullptr, this);
        xmpp_handler_add(conn_, StropheGlue::rosterPush, XMPP_NS_ROSTER, "iq", "set", this);
    }
    accountJid_ = account.jid;
    dropped_ = false;
    registering_ = false;
    featuresWatched_ = false;
    // Filled with zeros before clearing, so a previous attempt's secret does not stay in the
    // buffer.
    registerName_.fill('\0');
    registerName_.clear();
    registerPassword_.fill('\0');
    registerPassword_.clear();
    xmpp_conn_set_jid(conn_, account.jid.toUtf8().constData());
    // Set once a connection: libstrophe 0.12 keeps the last path without
    // freeing it, and a connection taken up again keeps the same file.
    if (!account.caFile.isEmpty() && account.caFile != caFile_) {
        caFile_ = account.caFile;
        xmpp_conn_set_cafile(conn_, account.caFile.toLocal8Bit().constData());
    }

    // Per-attempt results and reasons start empty, so nothing from the last attempt leaks into
    // this one's messages.
    error_.clear();
    reason_.clear();
    connectErrno_ = 0;
    refusedFingerprint_.clear();
    jid_.clear();
    closing_ = false;
    state_ = State::connecting;
    return true;
}

bool XmppClient::start(const XmppAccount& account)
{
    // Calls while connecting or online are refused and leave the running connection alone.
    if (state_ == State::connecting || state_ == State::online) {
        error_ = QStringLiteral("This connection is already started.");
        return false;
    }
    // A name and a domain of 1 to 1023 characters with no '@', '/' or whitespace, plus an optional
    // resource that starts with a non-space character.
    static const QRegularExpression bare(QStringLiteral("^[^@/\\s]{1,1023}@[^@/\\s]{1,1023}(/[^\\s].{0,1022})?$"));
    if (!bare.match(account.jid).hasMatch()) {
        error_ = QStringLiteral("\"%1\" is not an XMPP address of the form name@server.").arg(plain(account.jid, 80));
        state_ = State::failed;
        return false;
    }
    // A dropped session kept by its connection is resumed by libstrophe
    // (stream management); anything else starts afresh.
    const bool resume = conn_ && dropped_ && accountJid_ == account.jid && xmpp_conn_is_disconnected(conn_);
    if (!prepare(account, resume))
        return false;
    {
        // The local UTF-8 buffer holding the password is zeroed once handed to libstrophe.
        QByteArray pw = account.password.toUtf8();
        xmpp_conn_set_pass(conn_, pw.constData());
        pw.fill('\0');
    }
    const QByteArray server = account.server.toUtf8();
    // An empty server passes null, leaving the choice of host to libstrophe from the JID; the port
    // goes through as given, 0 included.
    const int rc = xmpp_connect_client(conn_, server.isEmpty() ? nullptr : server.constData(),
                                       static_cast<unsigned short>(account.port), &StropheGlue::connEvent, this);
    // The socket callback may already have run, so the notifiers are removed before reporting
    // failure.
    if (rc < 0) {
        unwatch();
        state_ = State::failed;
        error_ = QStringLiteral("The server %1 could not be found or reached.").arg(plain(host_, 100));
        return false;
    }
    // rearm starts the tick because the state is now connecting.
    deadline_.start(kSignInMs);
    rearm();
    // The first pass from the loop, so no signal comes before start returns.
    QTimer::singleShot(0, this, &XmppClient::pump);
    return true;
}

bool XmppClient::registerAccount(const XmppAccount& account)
{
    if (state_ == State::connecting || state_ == State::online) {
        error_ = QStringLiteral("This connection is already started.");
        return false;
    }
    // Unlike start, no resource is allowed: the account is created from the name and domain alone.
    static const QRegularExpression bare(QStringLiteral("^[^@/\\s]{1,1023}@[^@/\\s]{1,1023}$"));
    if (!bare.match(account.jid).hasMatch()) {
        error_ = QStringLiteral("\"%1\" is not an XMPP address of the form name@server.").arg(plain(account.jid, 80));
        state_ = State::failed;
        return false;
    }
    if (account.password.isEmpty()) {
        error_ = QStringLiteral("A new account needs a password.");
        state_ = State::failed;
        return false;
    }
    if (!prepare(account, false))
        return false;
    // Set after prepare, which clears registering_ and the register buffers.
    registering_ = true;
    // The name sent to the server is the part before '@'.
    registerName_ = account.jid.section(u'@', 0, 0).toUtf8();
    registerPassword_ = account.password.toUtf8();
    // A bare stream: no sign-in, so STARTTLS and the requests are ours to
    // send, and nothing goes before encryption but STARTTLS itself.
    const QByteArray server = account.server.toUtf8();
    // A raw connection: libstrophe neither negotiates TLS nor signs in, and connEvent opens the
    // stream by hand on XMPP_CONN_RAW_CONNECT.
    const int rc = xmpp_connect_raw(conn_, server.isEmpty() ? nullptr : server.constData(),
                                    static_cast<unsigned short>(account.port), &StropheGlue::connEvent, this);
    // On failure the password copy is wiped at once, as registerForm does once it is sent.
    if (rc < 0) {
        unwatch();
        registerPassword_.fill('\0');
        registerPassword_.clear();
        state_ = State::failed;
        error_ = QStringLiteral("The server %1 could not be found or reached.").arg(plain(host_, 100));
        return false;
    }
    deadline_.start(kSignInMs);
    rearm();
    QTimer::singleShot(0, this, &XmppClient::pump);
    return true;
}

void XmppClient::stop()
{
    // The deadline is stopped first so it cannot fail an attempt that was cancelled.
    deadline_.stop();
    if (conn_ && (state_ == State::connecting || state_ == State::online)) {
        // closing_ makes connEvent treat the coming disconnect as expected and report nothing.
        closing_ = true;
        xmpp_disconnect(conn_);
    }
    // A stopped session is never resumed: the next start begins afresh.
    dropped_ = false;
    state_ = State::offline;
    jid_.clear();
    roster_.clear();
    rosterLoaded_ = false;
    // The pump lets libstrophe send the closing stream and process the disconnect.
    pump();
}

void XmppClient::pump()
{
    // pumping_ blocks reentry from a notifier or a send made inside a libstrophe callback.
    if (!ctx_ || pumping_)
        return;
    pumping_ = true;
    int quiet = 0;
    int pass = 0;
    // Runs until 4 passes in a row find nothing readable, 256 passes are done, or the context is
    // gone. Example: with data waiting, each pass that still sees data resets quiet to 0; once the
    // socket is empty, 4 more passes drain what TLS may still hold.
    for (; pass < kMaxPasses && quiet < kQuietPasses && ctx_; ++pass) {
        xmpp_run_once(ctx_, 0);
        quiet = (fd_ >= 0 && readable(fd_)) ? 0 : quiet + 1;
    }
    pumping_ = false;
    rearm();
    // Hitting the cap means input may remain, so another pump follows on the next loop turn.
    if (pass == kMaxPasses)
        QTimer::singleShot(0, this, &XmppClient::pump);
    // Told on a turn of the loop of their own, never inside a caller's send:
    // a slot may act on what it hears as if the send had returned.
    if (!pending_.isEmpty() && !flushQueued_) {
        flushQueued_ = true;
        QMetaObject::invokeMethod(this, &XmppClient::flush, Qt::QueuedConnection);
    }
}

void XmppClient::rearm()
{
    // A requested disconnect that has completed ends the closing phase, so the tick can stop.
    if (closing_ && conn_ && xmpp_conn_is_disconnected(conn_))
        closing_ = false;
    // Only signing in and signing out have libstrophe timers to serve; online
    // and idle, nothing but the socket wakes us.
    const bool timed = conn_ && (state_ == State::connecting || closing_);
    if (timed) {
        if (!tick_.isActive())
            tick_.start();
    } else {
        tick_.stop();
    }
    // The write notifier is on only while connecting or while data waits to be sent; a socket that
    // is writable most of the time would otherwise wake the loop without pause.
    if (writer_)
        writer_->setEnabled(conn_ && fd_ >= 0 &&
                            (xmpp_conn_is_connecting(conn_) || xmpp_conn_send_queue_len(conn_) > 0));
}

void XmppClient::watch(int fd)
{
    // Any earlier notifiers are dropped before watching the new socket.
    unwatch();
    fd_ = fd;
    reader_ = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    writer_ = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    writer_->setEnabled(false);
    // Both directions lead to pump, which does the actual reading and writing through libstrophe.
    connect(reader_, &QSocketNotifier::activated, this, &XmppClient::pump);
    connect(writer_, &QSocketNotifier::activated, this, &XmppClient::pump);
}

void XmppClient::unwatch()
{
    // libstrophe has closed the socket already: the notifiers must go
    // before the loop polls a dead descriptor.
    for (QSocketNotifier** n : {&reader_, &writer_}) {
        // deleteLater, because this can run inside pump while one of these notifiers is the one
        // being served.
        if (*n) {
            (*n)->setEnabled(false);
            (*n)->deleteLater();
            *n = nullptr;
        }
    }
    fd_ = -1;
}

void XmppClient::connEvent(int event, int error, void* streamError)
{
    // Only raw connections raise this event; while registering, the stream is opened here by hand.
    if (event == XMPP_CONN_RAW_CONNECT) {
        if (registering_ && !closing_)
            xmpp_conn_open_stream_default(conn_);
        return;
    }
    // While registering, each stream opening, before encryption and again after it, lands here;
    // the features handler is added once per attempt and stays for both.
    if (event == XMPP_CONN_CONNECT && registering_) {
        // A bare stream opened, before encryption or after it.
        if (!closing_ && !featuresWatched_) {
            featuresWatched_ = true;
            xmpp_handler_add(conn_, StropheGlue::features, XMPP_NS_STREAMS, "features", nullptr, this);
        }
        return;
    }
    // A finished sign-in. While closing, it is ignored so a cancelled attempt does not come
    // online.
    if (event == XMPP_CONN_CONNECT) {
        if (closing_)
            return;
        // Online: the deadline no longer applies, and old errors and reasons are cleared.
        deadline_.stop();
        const char* bound = xmpp_conn_get_bound_jid(conn_);
        jid_ = QString::fromUtf8(bound ? bound : "");
        state_ = State::online;
        error_.clear();
        reason_.clear();
        // The bound JID is copied into the lambda, so the signal carries the value as it was when
        // the session began.
        later([this, j = jid_] { emit online(j); });
        // A resumed stream has its missed pushes replayed by the server
        // (asking again there stalled the resumed stream); a new session has
        // lost them, and asks again once libstrophe has returned.
        if (!rosterLoaded_ || rosterJid_ != jid_)
            later([this] { fetchRoster(); });
        return;
    }
    // Every other event is a disconnect: libstrophe has closed the socket, so the notifiers go.
    unwatch();
    // A disconnect asked for by stop, the deadline, the destructor or registration is silent.
    if (closing_) {
        closing_ = false;
        return;
    }
    // The reason is chosen in order: one already set by the certificate or log callbacks, then the
    // stream error, then the socket error, then a general message.
    QString why = reason_;
    const auto* se = static_cast<const xmpp_stream_error_t*>(streamError);
    if (why.isEmpty() && se) {
        switch (se->type) {
        case XMPP_SE_NOT_AUTHORIZED:
            why = registering_ ? QStringLiteral("The server %1 does not allow creating accounts.").arg(domainOf(accountJid_))
                               : QStringLiteral("The server refused the name or password of %1.").arg(accountJid_);
            break;
        case XMPP_SE_HOST_UNKNOWN:
            why = QStringLiteral("The server at %1 does not serve the domain %2.").arg(host_, domainOf(accountJid_));
            break;
        case XMPP_SE_CONFLICT:
            why = QStringLiteral("Another sign-in to the same account and resource took this one's place.");
            break;
        case XMPP_SE_SYSTEM_SHUTDOWN:
            why = QStringLiteral("The server is shutting down.");
            break;
        default: {
            const QString text = plain(QString::fromUtf8(se->text ? se->text : ""));
            why = text.isEmpty() ? QStringLiteral("The server ended the stream (%1).").arg(streamCondition(se->type))
                                 : QStringLiteral("The server ended the stream (%1): %2.")
                                       .arg(QLatin1String(streamCondition(se->type)), text);
        }
        }
    }
    // libstrophe passes 0 when the only trace of the socket error is the debug line the log
    // callback parsed.
    if (!error)
        error = connectErrno_;
    if (why.isEmpty() && error) {
        switch (error) {
        case ECONNREFUSED:
            why = QStringLiteral("Nothing is listening at %1 port %2: the connection was refused.").arg(host_).arg(port_);
            break;
        case ETIMEDOUT:
            why = QStringLiteral("The server at %1 did not answer in time.").arg(host_);
            break;
        case EHOSTUNREACH:
        case ENETUNREACH:
            why = QStringLiteral("The server at %1 cannot be reached from this network.").arg(host_);
            break;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE:
            why = QStringLiteral("The server at %1 closed the connection.").arg(host_);
            break;
        default:
            why = QStringLiteral("The connection to %1 failed: %2.").arg(host_, QString::fromLocal8Bit(std::strerror(error)));
        }
    }
    // With nothing else known, the wording depends on whether sign-in had finished.
    if (why.isEmpty())
        why = state_ == State::connecting
                  ? QStringLiteral("The connection to %1 port %2 ended before signing in finished.").arg(host_).arg(port_)
                  : QStringLiteral("The server at %1 closed the connection.").arg(host_);
    // A failed sign-in reports failed; a lost session reports offline and marks itself for resume.
    // In any other state the loss is silent.
    if (state_ == State::connecting) {
        finish(State::failed, why);
    } else if (state_ == State::online) {
        dropped_ = true;
        finish(State::offline, why);
    }
}

// Ends an attempt or a session: the deadline and any register password go, and the matching signal
// is queued.
void XmppClient::finish(State to, const QString& why)
{
    deadline_.stop();
    registerPassword_.fill('\0');
    registerPassword_.clear();
    state_ = to;
    error_ = why;
    jid_.clear();
    if (to == State::failed)
        later([this, why] { emit failed(why); });
    else
        later([this, why] { emit offline(why); });
}

// Queues a signal to be emitted by flush once libstrophe has returned.
void XmppClient::later(std::function<void()> signal)
{
    pending_.append(std::move(signal));
}

void XmppClient::flush()
{
    // Signals go out only once libstrophe has returned: a slot may send,
    // stop or delete us.
    flushQueued_ = false;
    // A slot may delete this client; QPointer stops the loop rather than touching freed memory.
    QPointer<XmppClient> alive(this);
    // Stops while a pump is running; that pump queues a new flush when it ends if signals remain.
    while (alive && !pending_.isEmpty() && !pumping_)
        pending_.takeFirst()();
}

namespace {

// One of our elements from the wire, or false when it breaks a limit.
bool readElement(xmpp_ctx_t* ctx, xmpp_stanza_t* st, XmppElement& out)
{
    // Elements with no name or namespace are refused.
    const char* name = xmpp_stanza_get_name(st);
    const char* ns = xmpp_stanza_get_ns(st);
    if (!name || !ns)
        return false;
    out.name = QString::fromUtf8(name);
    out.ns = QString::fromUtf8(ns);
    if (!xmlName(out.name) || out.ns.size() > 128)
        return false;
    const int count = xmpp_stanza_get_attribute_count(st);
    // One entry over kMaxAttrs is allowed for the xmlns entry, which the loop below skips.
    if (count > XmppClient::kMaxAttrs + 1)
        return false;
    // Two slots per attribute, a key and a value, plus two spare; got counts the slots filled, so
    // the loop steps by 2.
    QList<const char*> attrs(2 * count + 2, nullptr);
    const int got = xmpp_stanza_get_attributes(st, attrs.data(), static_cast<int>(attrs.size()));
    for (int i = 0; i + 1 < got; i += 2) {
        if (!attrs[i] || !attrs[i + 1] || std::strcmp(attrs[i], "xmlns") == 0)
            continue;
        const QString key = QString::fromUtf8(attrs[i]);
        if (!xmlName(key) || std::strlen(attrs[i + 1]) > static_cast<size_t>(XmppClient::kMaxAttrValue))
            return false;
        out.attrs.insert(key, QString::fromUtf8(attrs[i + 1]));
    }
    // The returned text belongs to the caller and is freed with xmpp_free whether or not it fits.
    char* text = xmpp_stanza_get_text(st);
    if (text) {
        const size_t len = std::strlen(text);
        const bool fits = len <= static_cast<size_t>(textLimit(out.name, out.ns));
        if (fits)
            out.text = QString::fromUtf8(text, static_cast<qsizetype>(len));
        xmpp_free(ctx, text);
        if (!fits)
            return false;
    }
    return true;
}

// One of ours, for the wire, or null when it is not one of ours or too big.
xmpp_stanza_t* buildElement(xmpp_ctx_t* ctx, const XmppElement& e)
{
    // Every check happens before anything is allocated, so a refused element leaves nothing to
    // release.
    if (!xmlName(e.name) || !e.ns.startsWith(QLatin1String(kOurNs)) || e.ns.size() > 128 ||
        e.attrs.size() > XmppClient::kMaxAttrs || e.text.size() > textLimit(e.name, e.ns))
        return nullptr;
    for (auto it = e.attrs.cbegin(); it != e.attrs.cend(); ++it)
        if (!xmlName(it.key()) || it.key() == u"xmlns" || it.value().size() > XmppClient::kMaxAttrValue)
            return nullptr;
    xmpp_stanza_t* st = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(st, e.name.toUtf8().constData());
    xmpp_stanza_set_ns(st, e.ns.toUtf8().constData());
    for (auto it = e.attrs.cbegin(); it != e.attrs.cend(); ++it)
        xmpp_stanza_set_attribute(st, it.key().toUtf8().constData(), it.value().toUtf8().constData());
    // A text child is added only for non-empty text.
    if (!e.text.isEmpty()) {
        xmpp_stanza_t* t = xmpp_stanza_new(ctx);
        const QByteArray utf8 = e.text.toUtf8();
        xmpp_stanza_set_text_with_size(t, utf8.constData(), static_cast<size_t>(utf8.size()));
        xmpp_stanza_add_child_ex(st, t, 0);
    }
    return st;
}

}  // namespace

void XmppClient::handleStanza(_xmpp_stanza_t* stanza)
{
    // Stanzas are ignored unless online and not closing.
    if (state_ != State::online || closing_)
        return;
    const char* name = xmpp_stanza_get_name(stanza);
    const char* from = xmpp_stanza_get_from(stanza);
    const char* type = xmpp_stanza_get_type(stanza);
    if (!name || !from)
        return;
    const QString who = QString::fromUtf8(from);
    const QString kind = QString::fromUtf8(type ? type : "");
    // Senders up to kMaxJid characters; error stanzas are dropped.
    if (who.isEmpty() || who.size() > kMaxJid || kind == u"error")
        return;  // a bounce carries our own elements back: never the peer's
    const bool isMessage = std::strcmp(name, "message") == 0;
    // Messages of any type pass; presences only when available (no type) or "unavailable", so
    // subscription requests and the like are skipped.
    if (!isMessage && !(kind.isEmpty() || kind == u"unavailable"))
        return;

    QList<XmppElement> children;
    // Only children in our namespace are read, and reading stops once kMaxChildren of them have
    // been kept; elements over the limits are logged and left out.
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(stanza); c && children.size() < kMaxChildren;
         c = xmpp_stanza_get_next(c)) {
        if (!xmpp_stanza_is_tag(c))
            continue;
        const char* ns = xmpp_stanza_get_ns(c);
        if (!ns || std::strncmp(ns, kOurNs, std::strlen(kOurNs)) != 0)
            continue;
        XmppElement e;
        if (readElement(ctx_, c, e))
            children << e;
        else
            qCDebug(lcXmpp) << "dropped an element over the limits from" << plain(who, 100);
    }
    // Each kept child of a message gives its own message signal; a presence gives one signal with
    // all its children, even none.
    if (isMessage) {
        for (const XmppElement& e : children)
            later([this, who, e] { emit message(who, e); });
    } else {
        later([this, who, kind, children] { emit presence(who, kind, children); });
    }
}

bool XmppClient::sendStanza(_xmpp_stanza_t* stanza)
{
    // The stanza is queued and our reference released; the pump then writes it out at once.
    xmpp_send(conn_, stanza);
    xmpp_stanza_release(stanza);
    pump();
    return true;
}

bool XmppClient::sendMessage(const QString& to, const XmppElement& child)
{
    return sendMessageOfType("normal", to, child);
}

bool XmppClient::sendRoomMessage(const QString& room, const XmppElement& child)
{
    // A room is addressed by its bare JID: anything with a resource is refused.
    return !room.contains(u'/') && sendMessageOfType("groupchat", room, child);
}

bool XmppClient::sendMessageOfType(const char* type, const QString& to, const XmppElement& child)
{
    // Refused offline, while closing, or for an empty or over-long address.
    if (state_ != State::online || closing_ || to.isEmpty() || to.size() > kMaxJid)
        return false;
    xmpp_stanza_t* e = buildElement(ctx_, child);
    if (!e)
        return false;
    xmpp_stanza_t* msg = xmpp_message_new(ctx_, type, to.toUtf8().constData(), nullptr);
    xmpp_stanza_add_child_ex(msg, e, 0);
    return sendStanza(msg);
}

bool XmppClient::enterRoom(const QString& roomNick, const QList<XmppElement>& children)
{
    const qsizetype slash = roomNick.indexOf(u'/');
    if (slash <= 0 || slash == roomNick.size() - 1 || !sendPresence(roomNick, children, false, true))
        return false;
    // A room a server makes on first entry stays locked until its owner
    // accepts the default settings; where someone else made it, the server
    // answers with an error, which nobody waits for.
    xmpp_stanza_t* iq = xmpp_iq_new(ctx_, "set", "kestamo-room");
    // The iq carries a fixed id and no handler is added, so the answer is not read.
    xmpp_stanza_set_to(iq, roomNick.left(slash).toUtf8().constData());
    xmpp_stanza_t* query = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(query, "query");
    xmpp_stanza_set_ns(query, "http://jabber.org/protocol/muc#owner");
    xmpp_stanza_t* form = xmpp_stanza_new(ctx_);
    xmpp_stanza_set_name(form, "x");
    xmpp_stanza_set_ns(form, "jabber:x:data");
    xmpp_stanza_set_attribute(form, "type", "submit");
    xmpp_stanza_add_child_ex(query, form, 0);
    xmpp_stanza_add_child_ex(iq, query, 0);
    return sendStanza(iq);
}

bool XmppClient::sendPresence(const QString& to, const QList<XmppElement>& children, bool unavailable)
{
    return sendPresence(to, children, unavailable, false);
}

bool XmppClient::sendPresence(const QString& to, const QList<XmppElement>& children, bool unavailable, bool room)
{
    // Each child is built before the presence, so an empty target means a presence with no "to".
    if (state_ != State::online || closing_ || to.size() > kMaxJid || children.size() > kMaxChildren)
        return false;
    QList<xmpp_stanza_t*> built;
    for (const XmppElement& c : children) {
        xmpp_stanza_t* e = buildElement(ctx_, c);
        // One child out of the limits cancels the whole presence: those already built are released
        // and nothing is sent.
        if (!e) {
            for (xmpp_stanza_t* b : built)
                xmpp_stanza_release(b);
            return false;
        }
        built << e;
    }
    xmpp_stanza_t* p = xmpp_presence_new(ctx_);
    if (!to.isEmpty())
        xmpp_stanza_set_to(p, to.toUtf8().constData());
    if (unavailable)
        xmpp_stanza_set_type(p, "unavailable");
    // The room's x element is added before our own children.
    if (room) {
        // Entering a room: no history, so strangers' old lines never arrive.
        xmpp_stanza_t* x = xmpp_stanza_new(ctx_);
        xmpp_stanza_set_name(x, "x");
        xmpp_stanza_set_ns(x, "http://jabber.org/protocol/muc");
        xmpp_stanza_t* history = xmpp_stanza_new(ctx_);
        xmpp_stanza_set_name(history, "history");
        xmpp_stanza_set_attribute(history, "maxstanzas", "0");
        xmpp_stanza_add_child_ex(x, history, 0);
        xmpp_stanza_add_child_ex(p, x, 0);
    }
    for (xmpp_stanza_t* b : built)
        xmpp_stanza_add_child_ex(p, b, 0);
    return sendStanza(p);
}

namespace {

// Makes an empty element; the namespace is set only when given.
xmpp_stanza_t* element(xmpp_ctx_t* ctx, const char* name, const char* ns = nullptr)
{
    xmpp_stanza_t* e = xmpp_stanza_new(ctx);
    xmpp_stanza_set_name(e, name);
    if (ns)
        xmpp_stanza_set_ns(e, ns);
    return e;
}

// Adds <name>text</name> under parent; the text is passed with its size, so it need not end in a
// zero byte.
void addText(xmpp_ctx_t* ctx, xmpp_stanza_t* parent, const char* name, const QByteArray& text)
{
    xmpp_stanza_t* e = element(ctx, name);
    xmpp_stanza_t* t = xmpp_stanza_new(ctx);
    xmpp_stanza_set_text_with_size(t, text.constData(), static_cast<size_t>(text.size()));
    xmpp_stanza_add_child_ex(e, t, 0);
    xmpp_stanza_add_child_ex(parent, e, 0);
}

bool isType(xmpp_stanza_t* st, const char* type)
{
    const char* t = xmpp_stanza_get_type(st);
    return t && std::strcmp(t, type) == 0;
}

// An error answer's condition ("conflict") and its text, plain.
std::pair<QString, QString> errorOf(xmpp_ctx_t* ctx, xmpp_stanza_t* answer)
{
    // An answer with no error child gives two empty strings.
    std::pair<QString, QString> out;
    xmpp_stanza_t* error = xmpp_stanza_get_child_by_name(answer, "error");
    if (!error)
        return out;
    for (xmpp_stanza_t* c = xmpp_stanza_get_children(error); c; c = xmpp_stanza_get_next(c)) {
        const char* name = xmpp_stanza_is_tag(c) ? xmpp_stanza_get_name(c) : nullptr;
        const char* ns = xmpp_stanza_get_ns(c);
        // Only children in the stanza-error namespace count: "text" gives the text, and the first
        // other name gives the condition, cut to 64 characters.
        if (!name || !ns || std::strcmp(ns, XMPP_NS_STANZAS_IETF) != 0)
            continue;
        if (std::strcmp(name, "text") == 0) {
            if (char* text = xmpp_stanza_get_text(c)) {
                out.second = plain(QString::fromUtf8(text));
                xmpp_free(ctx, text);
            }
        } else if (out.first.isEmpty()) {
            out.first = QString::fromUtf8(name).left(64);
        }
    }
    // Trailing full stops are removed, as the messages built from this text add their own.
    while (out.second.endsWith(u'.'))
        out.second.chop(1);
    return out;
}

}  // namespace

// closing_ makes the coming disconnect silent, so only this failure is reported.
void XmppClient::registerFail(const QString& why)
{
    closing_ = true;
    xmpp_disconnect(conn_);
    finish(State::failed, why);
}

void XmppClient::registerFeatures(_xmpp_stanza_t* features)
{
    // Runs on each features element while registering; ignored once closing or no longer
    // connecting.
    if (!registering_ || closing_ || state_ != State::connecting)
        return;
    // Before encryption, only STARTTLS is sent; the request for the form waits for the features of
    // the encrypted stream.
    if (!xmpp_conn_is_secured(conn_)) {
        if (!xmpp_stanza_get_child_by_name_and_ns(features, "starttls", XMPP_NS_TLS)) {
            registerFail(QStringLiteral("The server does not offer encryption, and creating an account without it is refused."));
            return;
        }
        // The one-shot tls handler takes the next element in the TLS namespace: proceed or
        // failure.
        xmpp_handler_add(conn_, StropheGlue::tls, XMPP_NS_TLS, nullptr, nullptr, this);
        xmpp_stanza_t* starttls = element(ctx_, "starttls", XMPP_NS_TLS);
        xmpp_send(conn_, starttls);
        xmpp_stanza_release(starttls);
        return;
    }
    // Encrypted: ask what the server wants for a new account.
    const QByteArray id = QByteArray("kestamo-register-") + QByteArray::number(++nextId_);
    xmpp_stanza_t* iq = xmpp_iq_new(ctx_, "get", id.constData());
    xmpp_stanza_set_to(iq, domainOf(accountJid_).toUtf8().constData());
    xmpp_stanza_add_child_ex(iq, element(ctx_, "query", XMPP_NS_REGISTER), 0);
    xmpp_id_handler_add(conn_, StropheGlue::registerForm, id.constData(), this);
    xmpp_send(conn_, iq);
    xmpp_stanza_release(iq);
}

void XmppClient::registerTls(_xmpp_stanza_t* answer)
{
    if (!registering_ || closing_ || state_ != State::connecting)
        return;
    const char* name = xmpp_stanza_get_name(answer);
    // Any answer but "proceed" ends the attempt.
    if (!name || std::strcmp(name, "proceed") != 0) {
        registerFail(QStringLiteral("The server %1 would not start encryption.").arg(host_));
        return;
    }
    // The certificate is checked here as when signing in: by the CA, or by
    // a fingerprint the player trusted.
    if (xmpp_conn_tls_start(conn_) != 0) {
        registerFail(reason_.isEmpty() ? QStringLiteral("Encryption with the server %1 could not be set up.").arg(host_)
                                       : reason_);
        return;
    }
    // The stream restarts over TLS, which raises a new connect event and then a second features
    // element.
    xmpp_conn_open_stream_default(conn_);
}

void XmppClient::registerForm(_xmpp_stanza_t* answer)
{
    if (!registering_ || closing_ || state_ != State::connecting)
        return;
    const QString domain = domainOf(accountJid_);
    // An error answer is handed to registerDone, which turns its condition into a message.
    if (!isType(answer, "result")) {
        registerDone(answer);
        return;
    }
    xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(answer, "query", XMPP_NS_REGISTER);
    // Only a form asking for a name and a password is filled in; any other form fails the attempt.
    if (!query || !xmpp_stanza_get_child_by_name(query, "username") || !xmpp_stanza_get_child_by_name(query, "password")) {
        registerFail(QStringLiteral("The server %1 asks for more than a name and a password to create an account.").arg(domain));
        return;
    }
    const QByteArray id = QByteArray("kestamo-register-") + QByteArray::number(++nextId_);
    xmpp_stanza_t* iq = xmpp_iq_new(ctx_, "set", id.constData());
    xmpp_stanza_set_to(iq, domain.toUtf8().constData());
    xmpp_stanza_t* form = element(ctx_, "query", XMPP_NS_REGISTER);
    addText(ctx_, form, "username", registerName_);
    addText(ctx_, form, "password", registerPassword_);
    xmpp_stanza_add_child_ex(iq, form, 0);
    // The password is wiped as soon as it is in the stanza, before the answer comes.
    registerPassword_.fill('\0');
    registerPassword_.clear();
    xmpp_id_handler_add(conn_, StropheGlue::registerDone, id.constData(), this);
    xmpp_send(conn_, iq);
    xmpp_stanza_release(iq);
}

void XmppClient::registerDone(_xmpp_stanza_t* answer)
{
    if (!registering_ || closing_ || state_ != State::connecting)
        return;
    const QString domain = domainOf(accountJid_);
    const QString name = QString::fromUtf8(registerName_);
    // Success closes the stream on purpose and reports registered with the bare, lower-case JID,
    // not offline; closing_ keeps the disconnect silent.
    if (isType(answer, "result")) {
        const QString made = bareOf(accountJid_);
        closing_ = true;
        xmpp_disconnect(conn_);
        deadline_.stop();
        state_ = State::offline;
        later([this, made] { emit registered(made); });
        return;
    }
    // The error's condition chooses the message; the server's text is used only for an
    // unacceptable name or password.
    const auto [condition, text] = errorOf(ctx_, answer);
    QString why;
    if (condition == u"conflict") {
        why = QStringLiteral("The name %1 is already taken on %2.").arg(name, domain);
    } else if (condition == u"not-allowed" || condition == u"forbidden" || condition == u"service-unavailable" ||
               condition == u"feature-not-implemented" || condition == u"not-authorized" ||
               condition == u"registration-required" || condition == u"recipient-unavailable") {
        why = QStringLiteral("The server %1 does not allow creating accounts.").arg(domain);
    } else if (condition == u"not-acceptable" || condition == u"bad-request" || condition == u"jid-malformed") {
        why = text.isEmpty() ? QStringLiteral("The server %1 did not accept the name %2 or its password.").arg(domain, name)
                             : QStringLiteral("The server %1 did not accept the name %2 or its password: %3.")
                                   .arg(domain, name, text);
    } else if (condition == u"resource-constraint" || condition == u"policy-violation") {
        why = QStringLiteral("The server %1 takes no more new accounts from this address for now.").arg(domain);
    } else {
        why = QStringLiteral("The server %1 refused to create the account (%2).")
                  .arg(domain, condition.isEmpty() ? QStringLiteral("no reason given") : condition);
    }
    registerFail(why);
}

QString XmppClient::bareOf(const QString& jid)
{
    const QString bare = jid.section(u'/', 0, 0);
    return bare.toLower();
}

bool XmppClient::inRoster(const QString& jid) const
{
    return roster_.contains(bareOf(jid));
}

QStringList XmppClient::roster() const
{
    // Keys are bare JIDs; the copy is sorted each call.
    QStringList out = roster_.keys();
    out.sort();
    return out;
}

void XmppClient::fetchRoster()
{
    if (state_ != State::online || closing_)
        return;
    // Only an answer carrying this id is read, so an answer to an older request is ignored.
    rosterId_ = QStringLiteral("kestamo-roster-%1").arg(++nextId_);
    const QByteArray id = rosterId_.toUtf8();
    xmpp_stanza_t* iq = xmpp_iq_new(ctx_, "get", id.constData());
    xmpp_stanza_add_child_ex(iq, element(ctx_, "query", XMPP_NS_ROSTER), 0);
    xmpp_id_handler_add(conn_, StropheGlue::rosterResult, id.constData(), this);
    sendStanza(iq);
}

namespace {

// Only the server speaks for the roster: an answer or a push with no
// sender, or from our own bare JID (RFC 6121); anyone else's is a forgery.
bool fromOurServer(xmpp_stanza_t* st, const QString& ownJid)
{
    const char* from = xmpp_stanza_get_from(st);
    // An answer or push with no sender or an empty one counts as coming from the server.
    return !from || !*from || XmppClient::bareOf(QString::fromUtf8(from)) == XmppClient::bareOf(ownJid);
}

}  // namespace

void XmppClient::rosterResult(_xmpp_stanza_t* answer)
{
    const char* id = xmpp_stanza_get_id(answer);
    // Ignored unless online, matching the latest request id, and coming from our server.
    if (state_ != State::online || closing_ || !id || rosterId_ != QString::fromUtf8(id) ||
        !fromOurServer(answer, jid_))
        return;
    // An error answer leaves the roster and rosterLoaded_ as they were, so the next connect asks
    // again.
    if (!isType(answer, "result")) {
        qCDebug(lcXmpp) << "the roster was not given:" << errorOf(ctx_, answer).first;
        return;
    }
    // A full answer replaces the whole map, then records which JID it belongs to, so connEvent
    // does not ask again for the same session JID.
    roster_.clear();
    if (xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(answer, "query", XMPP_NS_ROSTER))
        readRosterItems(query);
    rosterLoaded_ = true;
    rosterJid_ = jid_;
    later([this] { emit rosterChanged(); });
}

void XmppClient::rosterPush(_xmpp_stanza_t* push)
{
    if (state_ != State::online || closing_ || !fromOurServer(push, jid_))
        return;
    xmpp_stanza_t* query = xmpp_stanza_get_child_by_name_and_ns(push, "query", XMPP_NS_ROSTER);
    if (!query)
        return;
    // A push merges into the map; its items add, update or remove single entries.
    readRosterItems(query);
    // A push with an id is acknowledged with an empty result, sent back to its sender when one is
    // named.
    if (const char* id = xmpp_stanza_get_id(push)) {
        xmpp_stanza_t* ok = xmpp_iq_new(ctx_, "result", id);
        if (const char* from = xmpp_stanza_get_from(push))
            xmpp_stanza_set_to(ok, from);
        xmpp_send(conn_, ok);
        xmpp_stanza_release(ok);
    }
    later([this] { emit rosterChanged(); });
}

void XmppClient::readRosterItems(_xmpp_stanza_t* query)
{
    for (xmpp_stanza_t* item = xmpp_stanza_get_children(query); item; item = xmpp_stanza_get_next(item)) {
        const char* name = xmpp_stanza_is_tag(item) ? xmpp_stanza_get_name(item) : nullptr;
        const char* jid = xmpp_stanza_get_attribute(item, "jid");
        // Only item elements with a jid attribute are read.
        if (!name || std::strcmp(name, "item") != 0 || !jid)
            continue;
        const QString bare = bareOf(QString::fromUtf8(jid));
        if (bare.isEmpty() || bare.size() > kMaxJid)
            continue;
        const char* sub = xmpp_stanza_get_attribute(item, "subscription");
        // A missing subscription reads as "none", and any value is cut to 16 characters.
        const QString subscription = QString::fromUtf8(sub ? sub : "none").left(16);
        // "remove" drops the entry; a new entry is added only while the map holds fewer than
        // kMaxRoster, but known ones are always updated.
        if (subscription == u"remove")
            roster_.remove(bare);
        else if (roster_.contains(bare) || roster_.size() < kMaxRoster)
            roster_.insert(bare, subscription);
    }
}

bool XmppClient::addContact(const QString& bareJid, const QString& name)
{
    static const QRegularExpression bare(QStringLiteral("^[^@/\\s]{1,1023}@[^@/\\s]{1,1023}$"));
    // Only a bare JID is accepted, and only while online.
    if (state_ != State::online || closing_ || !bare.match(bareJid).hasMatch())
        return false;
    const QByteArray to = bareJid.toUtf8();
    const QByteArray id = QByteArray("kestamo-roster-add-") + QByteArray::number(++nextId_);
    xmpp_stanza_t* iq = xmpp_iq_new(ctx_, "set", id.constData());
    xmpp_stanza_t* query = element(ctx_, "query", XMPP_NS_ROSTER);
    xmpp_stanza_t* item = element(ctx_, "item");
    xmpp_stanza_set_attribute(item, "jid", to.constData());
    // A blank name is left out; a given one is made plain and cut to 100 characters.
    if (!name.trimmed().isEmpty())
        xmpp_stanza_set_attribute(item, "name", plain(name, 100).toUtf8().constData());
    xmpp_stanza_add_child_ex(query, item, 0);
    xmpp_stanza_add_child_ex(iq, query, 0);
    // The map is not changed here; the entry appears when the server's push arrives.
    sendStanza(iq);
    // The server's push puts it on the roster; the request for presence
    // makes it a friend once the other side agrees.
    xmpp_stanza_t* subscribe = xmpp_presence_new(ctx_);
    xmpp_stanza_set_type(subscribe, "subscribe");
    xmpp_stanza_set_to(subscribe, to.constData());
    // The result is that of the subscription request.
    return sendStanza(subscribe);
}

QString XmppClient::fingerprintOfPem(const QByteArray& pem)
{
    static const QByteArray begin("-----BEGIN CERTIFICATE-----");
    static const QByteArray end("-----END CERTIFICATE-----");
    // Only the first certificate block is used; the end marker is looked for after the begin
    // marker.
    const qsizetype b = pem.indexOf(begin);
    const qsizetype e = b < 0 ? -1 : pem.indexOf(end, b);
    if (e < 0)
        return {};
    QByteArray body = pem.mid(b + begin.size(), e - b - begin.size());
    // Line breaks and spaces are removed so strict decoding accepts the wrapped base64.
    body.replace('\n', "").replace('\r', "").replace(' ', "");
    const auto der = QByteArray::fromBase64Encoding(body, QByteArray::AbortOnBase64DecodingErrors);
    // Bad base64 or an empty body gives an empty string, which certFail never trusts.
    if (!der || der.decoded.isEmpty())
        return {};
    // SHA-256 of the DER bytes, as 64 lowercase hex digits, the form normalFingerprint gives
    // trusted entries.
    return QString::fromLatin1(QCryptographicHash::hash(der.decoded, QCryptographicHash::Sha256).toHex());
}

}  // namespace kestamo::net
