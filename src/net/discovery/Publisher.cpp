// Announcing a hosted game through the thread's Avahi client, renaming it
// when another game holds the name; without Avahi it only says why not.
#include "net/discovery/Publisher.h"

#include <string>
#include <vector>

#if KESTAMO_HAVE_AVAHI
#include <avahi-client/client.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include "net/discovery/DaemonClient.h"
#endif

namespace kestamo::net {

#if KESTAMO_HAVE_AVAHI

namespace {

// Shown through reason() when joining the daemon fails because none runs; kStoppedPublish goes out
// through failed() when a running daemon is lost.
const char* const kNoDaemonPublish =
    "No Avahi daemon runs on this computer, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.";
const char* const kStoppedPublish =
    "The Avahi daemon stopped, so this game no longer appears in other players' lists; "
    "they can type this computer's address instead.";

// Counted over every collision since publish; the eleventh rename fails the announcement.
constexpr int kMaxRenames = 10;

// Returns a list the caller must free with avahi_string_list_free; an empty vector gives a null
// list.
AvahiStringList* stringList(const std::vector<std::string>& entries)
{
    AvahiStringList* l = nullptr;
    // Added in reverse, as the list prepends, so the record keeps our order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        l = avahi_string_list_add(l, it->c_str());
    return l;
}

}  // namespace

// Keeps the announcement's state between Avahi callbacks. It is handed to the shared daemon client
// by joinDaemon and gets the client's state through clientState; the entry group reports to
// onGroup.
struct Publisher::Impl final : avahi::DaemonUser {
    Publisher* q;
    std::shared_ptr<avahi::DaemonClient> daemon;
    AvahiEntryGroup* group = nullptr;
    QString name;
    quint16 port = 0;
    GameOffer offer;
    std::vector<std::string> txt;
    bool announced = false;
    bool closing = false;
    int renames = 0;
    int generation = 0;  // a drop asked for by an old client leaves a new one be
    QString reason;

    explicit Impl(Publisher* q) : q(q) {}
    ~Impl() { drop(); }

    // closing makes any callback fired while the group is freed or the daemon is left return at
    // once. Raising generation turns a drop already queued by fail into a no-op. publish calls
    // this first, so every announcement starts from an empty state.
    void drop()
    {
        closing = true;
        if (group)
            avahi_entry_group_free(group);
        group = nullptr;
        avahi::leaveDaemon(daemon, this);
        announced = false;
        closing = false;
        ++generation;
    }

    // The reason is kept for reason(), and both the signal and the drop are queued. The drop
    // checks generation, so if publish or withdraw ran in between, the newer announcement is left
    // alone.
    void fail(const QString& why)
    {
        reason = why;
        announced = false;
        avahi::later(q, [q = q, why] { emit q->failed(why); });
        // Not from inside the callback that brought the news.
        avahi::later(q, [q = q, gen = generation] {
            if (q->d_->generation == gen)
                q->d_->drop();
        });
    }

    // closing shuts out news that arrives while drop is tearing things down.
    void clientState(AvahiClient* c, AvahiClientState state) override
    {
        Impl* d = this;
        if (d->closing)
            return;
        switch (state) {
        case AVAHI_CLIENT_S_RUNNING:
            // Also after the host's name was settled again, which empties the group.
            if (!d->group || avahi_entry_group_is_empty(d->group))
                d->add(c);
            break;
        case AVAHI_CLIENT_S_COLLISION:
        case AVAHI_CLIENT_S_REGISTERING:
            // The host's own name is being settled: ours comes back once it runs.
            if (d->group)
                avahi_entry_group_reset(d->group);
            d->announced = false;
            break;
        // reason and failed() both carry the daemon-stopped message, and the group is dropped
        // afterwards.
        case AVAHI_CLIENT_FAILURE:
            d->fail(QString::fromLatin1(kStoppedPublish));
            break;
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }

    // Avahi calls this for the group with the Impl as userdata, so d is the same object as in
    // clientState.
    static void onGroup(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (d->closing)
            return;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            d->announced = true;
            // The name is taken now, so a listener learns the name actually announced, which may
            // have been renamed.
            avahi::later(d->q, [q = d->q, name = d->name] { emit q->established(name); });
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // The group is emptied so the service can be added to it again under the new name.
            avahi_entry_group_reset(g);
            if (d->rename())
                d->add(avahi_entry_group_get_client(g));
            break;
        case AVAHI_ENTRY_GROUP_FAILURE:
            d->fail(QStringLiteral("This game cannot be announced on the network: %1.")
                        .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(avahi_entry_group_get_client(g))))));
            break;
        case AVAHI_ENTRY_GROUP_UNCOMMITED:
        case AVAHI_ENTRY_GROUP_REGISTERING:
            break;
        }
    }

    // The next candidate is derived from the current name, not the first one. Returns false once
    // the limit is passed, after fail has been called, so callers must not add again.
    bool rename()
    {
        if (++renames > kMaxRenames) {
            fail(QStringLiteral("Other games on the network hold every name tried for this one."));
            return false;
        }
        // The result is allocated by Avahi, so it is copied into name and then freed with
        // avahi_free.
        char* alt = avahi_alternative_service_name(name.toUtf8().constData());
        name = QString::fromUtf8(alt);
        avahi_free(alt);
        return true;
    }

    // The group is made once and reused after resets. A collision reported while adding is retried
    // at once under a new name, while a collision after commit comes back through onGroup. Any
    // other error goes to fail, and add returns either way.
    void add(AvahiClient* c)
    {
        if (!group && !(group = avahi_entry_group_new(c, &Impl::onGroup, this))) {
            fail(QStringLiteral("This game cannot be announced on the network: %1.")
                     .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(c)))));
            return;
        }
        for (;;) {
            // The list is built again each time round because it is freed right after each call.
            AvahiStringList* l = stringList(txt);
            const int err = avahi_entry_group_add_service_strlst(group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC,
                                                                 static_cast<AvahiPublishFlags>(0),
                                                                 name.toUtf8().constData(), kServiceType,
                                                                 nullptr, nullptr, port, l);
            avahi_string_list_free(l);
            if (err == AVAHI_ERR_COLLISION) {
                if (!rename())
                    return;
                continue;
            }
            // When commit fails, err is not negative, so the message below takes the error from
            // the client instead.
            if (err >= 0 && (avahi_entry_group_commit(group)) >= 0)
                return;
            fail(QStringLiteral("This game cannot be announced on the network: %1.")
                     .arg(QString::fromUtf8(avahi_strerror(err < 0 ? err : avahi_client_errno(c)))));
            return;
        }
    }
};

Publisher::Publisher(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>(this)) {}
Publisher::~Publisher() = default;

// Any earlier announcement is dropped first, even when this call is refused. The offer is checked
// before the name and port, so a bad offer's words are what reason() shows.
bool Publisher::publish(const QString& serviceName, quint16 port, const GameOffer& offer)
{
    d_->drop();
    std::string why;
    const auto txt = txtOf(offer, &why);
    if (!txt) {
        d_->reason = QString::fromStdString(why);
        return false;
    }
    // A service name must fit one DNS label, 63 bytes, and port 0 cannot be announced.
    if (!goodNetworkName(serviceName.toStdString(), kMaxServiceName) || port == 0) {
        d_->reason = QStringLiteral("The game's name or port cannot be announced.");
        return false;
    }
    d_->name = serviceName;
    d_->port = port;
    d_->offer = offer;
    d_->txt = *txt;
    d_->renames = 0;
    d_->reason.clear();
    int error = 0;
    d_->daemon = avahi::joinDaemon(d_.get(), &error);
    if (!d_->daemon) {
        d_->group = nullptr;
        d_->reason = avahi::noDaemon(error) ? QString::fromLatin1(kNoDaemonPublish)
                                            : QStringLiteral("This game cannot be announced on the network: %1.")
                                                  .arg(QString::fromUtf8(avahi_strerror(error)));
        return false;
    }
    // reason was cleared above, so it is non-empty here only if something set it while the daemon
    // was joined.
    return d_->reason.isEmpty();
}

// The new offer is checked and stored before anything is sent, so a group filled later by add uses
// it too.
bool Publisher::update(const GameOffer& offer)
{
    std::string why;
    const auto txt = txtOf(offer, &why);
    if (!txt) {
        d_->reason = QString::fromStdString(why);
        return false;
    }
    d_->offer = offer;
    d_->txt = *txt;
    // A group not yet filled takes the new record when it is.
    if (!d_->group || avahi_entry_group_is_empty(d_->group))
        return d_->daemon != nullptr;
    // Only the TXT record of the already registered service changes; its name, type and port stay
    // as they are.
    AvahiStringList* l = stringList(d_->txt);
    const int err = avahi_entry_group_update_service_txt_strlst(
        d_->group, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, static_cast<AvahiPublishFlags>(0),
        d_->name.toUtf8().constData(), kServiceType, nullptr, l);
    avahi_string_list_free(l);
    if (err < 0) {
        d_->reason = QStringLiteral("The game's new settings cannot be announced: %1.")
                         .arg(QString::fromUtf8(avahi_strerror(err)));
        return false;
    }
    return true;
}

void Publisher::withdraw() { d_->drop(); }
bool Publisher::announced() const { return d_->announced; }
QString Publisher::serviceName() const { return d_->name; }
QString Publisher::reason() const { return d_->reason; }

#else  // built without Avahi

namespace {
const char* const kNotBuiltPublish =
    "This copy of Kestamo was built without Avahi, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.";
}  // namespace

struct Publisher::Impl {
    QString name;
};
Publisher::Publisher(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}
Publisher::~Publisher() = default;
// The name is kept so serviceName() returns it, but nothing is announced; reason() gives the
// not-built message.
bool Publisher::publish(const QString& serviceName, quint16, const GameOffer&)
{
    d_->name = serviceName;
    return false;
}
bool Publisher::update(const GameOffer&) { return false; }
void Publisher::withdraw() {}
bool Publisher::announced() const { return false; }
QString Publisher::serviceName() const { return d_->name; }
QString Publisher::reason() const { return QString::fromLatin1(kNotBuiltPublish); }

#endif

}  // namespace kestamo::net
