/*
 * Publishes this program's game as an Avahi service and lists the games others announce, both over
 * one Avahi client per thread that Link shares. Publisher::Impl and Browser::Impl are LinkUsers:
 * the client's state reaches them through Link::onClient, while Avahi's entry-group, browser and
 * resolver callbacks drive the rest. Every outgoing signal goes through later, and every failure
 * records a reason at once, then queues a drop tagged with the current generation. The browser
 * keeps one resolver per service, interface and protocol, and reports a service through its first
 * resolved sighting. Without Avahi both classes reduce to stubs that give a fixed reason.
 */
#include "net/discovery/Discovery.h"

#include <QMetaObject>
#include <algorithm>
#include <map>
#include <utility>
#include <vector>

#if KESTAMO_HAVE_AVAHI
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-client/publish.h>
#include <avahi-common/alternative.h>
#include <avahi-common/error.h>
#include <avahi-common/malloc.h>
#include <avahi-common/strlst.h>

#include "net/discovery/QtAvahiPoll.h"
#endif

namespace kestamo::net {

namespace {

// Signals leave from the event loop, never from inside an Avahi callback: a
// receiver may delete the sender, and Avahi would then return into freed memory.
template <class F>
void later(QObject* q, F f)
{
    // The call is bound to q, so it runs on q's thread once control returns to the event loop, and
    // Qt discards it if q is deleted first.
    QMetaObject::invokeMethod(q, std::move(f), Qt::QueuedConnection);
}

}  // namespace

#if KESTAMO_HAVE_AVAHI

bool discoveryBuiltIn() { return true; }

namespace {

// Reasons for a first join that finds no daemon at all; those at kStoppedBrowse are for a client
// that later fails.
const char* const kNoDaemonBrowse =
    "No Avahi daemon runs on this computer, so games on the network cannot be listed; "
    "type the host's address instead.";
const char* const kNoDaemonPublish =
    "No Avahi daemon runs on this computer, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.";

// Compares every field, so show emits changed only when something a receiver can see differs; a
// resolver reporting identical data again emits nothing.
bool sameGame(const FoundGame& a, const FoundGame& b)
{
    return a.service == b.service && a.hostName == b.hostName && a.address == b.address && a.port == b.port &&
           a.protocol == b.protocol && a.offer == b.offer && a.problem == b.problem && a.ownGame == b.ownGame;
}


// A lot of services or sightings from one network is a flood, not games.
constexpr std::size_t kMaxServices = 256;
// Each sighting opens its own resolver, so this caps the resolvers one service name can hold open.
constexpr std::size_t kMaxSightings = 16;
// Counts alternative names tried since the last publish; rename fails on the eleventh.
constexpr int kMaxRenames = 10;

const char* const kStoppedBrowse =
    "The Avahi daemon stopped, so games on the network cannot be listed; type the host's address instead.";
const char* const kStoppedPublish =
    "The Avahi daemon stopped, so this game no longer appears in other players' lists; "
    "they can type this computer's address instead.";

// What a client's state is told to.
struct LinkUser {
    // Link holds users only as raw pointers and never deletes them; each user must leave the link
    // before it is destroyed, which both Impl destructors do through drop.
    virtual void clientState(AvahiClient* c, AvahiClientState state) = 0;

protected:
    ~LinkUser() = default;
};

// One client for all the publishers and browsers of a thread, so that Avahi
// can tell a browser which games this very program announces. The client
// goes before the poll it runs on.
struct Link {
    // Declared first so it is destroyed last: the destructor body frees the client while the poll
    // it runs on still exists.
    QtAvahiPoll poll;
    AvahiClient* client = nullptr;
    std::vector<LinkUser*> users;
    // Set on AVAHI_CLIENT_FAILURE; joinLink then builds a new client instead of handing this one
    // out again.
    bool failed = false;

    ~Link()
    {
        if (client)
            avahi_client_free(client);
    }

    static void onClient(AvahiClient* c, AvahiClientState state, void* userdata)
    {
        auto* link = static_cast<Link*>(userdata);
        if (state == AVAHI_CLIENT_FAILURE)
            link->failed = true;
        // Iterates over a copy, so a user that joins or leaves during its own clientState call
        // cannot invalidate the loop.
        const std::vector<LinkUser*> users = link->users;
        for (LinkUser* u : users)
            u->clientState(c, state);
    }
};

// Weak, so the client lives only while some publisher or browser of this thread holds it; after
// the last leaves, the next join makes a new one.
thread_local std::weak_ptr<Link> tSharedLink;

bool noDaemon(int error) { return error == AVAHI_ERR_NO_DAEMON || error == AVAHI_ERR_DBUS_ERROR; }

// The thread's client, made when none is alive, or nothing with the error.
// The user is told the state at once when the client is already running.
std::shared_ptr<Link> joinLink(LinkUser* user, int* error)
{
    // An existing client is reused only if it has not failed; the new user is told its current
    // state at once, standing in for the callback it missed.
    std::shared_ptr<Link> link = tSharedLink.lock();
    if (link && !link->failed) {
        link->users.push_back(user);
        user->clientState(link->client, avahi_client_get_state(link->client));
        return link;
    }
    link = std::make_shared<Link>();
    // Registered before the client exists, because the state callback can already fire inside
    // avahi_client_new.
    link->users.push_back(user);
    // The callback may run before avahi_client_new returns: it uses its own
    // argument, never link->client.
    link->client = avahi_client_new(link->poll.api(), static_cast<AvahiClientFlags>(0), &Link::onClient,
                                    link.get(), error);
    // On failure the fresh Link dies with this local pointer; the weak pointer still refers to the
    // old one, if any, and *error holds the cause.
    if (!link->client)
        return nullptr;
    tSharedLink = link;
    return link;
}

// Clears the caller's pointer as well; the client is freed when the last user's pointer goes.
void leaveLink(std::shared_ptr<Link>& link, LinkUser* user)
{
    if (!link)
        return;
    std::erase(link->users, user);
    link.reset();
}

// An empty vector yields a null list, which Avahi treats as an empty list. Example: {"a","b","c"}
// prepends c, then b, then a, giving a, b, c.
AvahiStringList* stringList(const std::vector<std::string>& entries)
{
    AvahiStringList* l = nullptr;
    // Added in reverse, as the list prepends, so the record keeps our order.
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
        l = avahi_string_list_add(l, it->c_str());
    return l;
}

}  // namespace

// ---------------------------------------------------------------- Publisher

struct Publisher::Impl final : LinkUser {
    // Owner of this Impl, the context for queued lambdas, which reach state through q->d_ rather
    // than a captured this.
    Publisher* q;
    std::shared_ptr<Link> link;
    // Created on the first add and reused across renames and resets; freed only in drop.
    AvahiEntryGroup* group = nullptr;
    QString name;
    quint16 port = 0;
    GameOffer offer;
    // The encoded record, kept so add and update can build a fresh string list each time.
    std::vector<std::string> txt;
    // True only from ESTABLISHED until a reset, failure or drop.
    bool announced = false;
    // Raised while drop frees Avahi objects, so callbacks raised meanwhile are ignored.
    bool closing = false;
    int renames = 0;
    int generation = 0;  // a drop asked for by an old link leaves a new one be
    QString reason;

    explicit Impl(Publisher* q) : q(q) {}
    ~Impl() { drop(); }

    // The group is freed before leaving the link, since leaving may free the client the group
    // belongs to. The generation bump voids drops queued by earlier failures.
    void drop()
    {
        closing = true;
        if (group)
            avahi_entry_group_free(group);
        group = nullptr;
        leaveLink(link, this);
        announced = false;
        closing = false;
        ++generation;
    }

    // The reason is set at once so reason() tells it straight after a synchronous failure; the
    // signal and the drop follow from the event loop.
    void fail(const QString& why)
    {
        reason = why;
        announced = false;
        later(q, [q = q, why] { emit q->failed(why); });
        // Not from inside the callback that brought the news.
        later(q, [q = q, gen = generation] {
            if (q->d_->generation == gen)
                q->d_->drop();
        });
    }

    // Uses c rather than link->client, which is still null when this runs inside avahi_client_new.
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
        case AVAHI_CLIENT_FAILURE:
            d->fail(QString::fromLatin1(kStoppedPublish));
            break;
        case AVAHI_CLIENT_CONNECTING:
            break;
        }
    }

    // Only the entry group's own argument g is used, never a stored client pointer.
    static void onGroup(AvahiEntryGroup* g, AvahiEntryGroupState state, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (d->closing)
            return;
        switch (state) {
        case AVAHI_ENTRY_GROUP_ESTABLISHED:
            // The name sent may differ from the one asked for, after renames.
            d->announced = true;
            later(d->q, [q = d->q, name = d->name] { emit q->established(name); });
            break;
        case AVAHI_ENTRY_GROUP_COLLISION:
            // The group must be emptied before add can enter the service again under the new name.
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

    // Example: with renames at 10 the increment gives 11, over kMaxRenames, so failure is reported
    // and the name stays. Otherwise Avahi derives an alternative name, whose memory is freed with
    // avahi_free after copying.
    bool rename()
    {
        if (++renames > kMaxRenames) {
            fail(QStringLiteral("Other games on the network hold every name tried for this one."));
            return false;
        }
        char* alt = avahi_alternative_service_name(name.toUtf8().constData());
        name = QString::fromUtf8(alt);
        avahi_free(alt);
        return true;
    }

    // A name collision already seen when adding renames and retries in the loop; one seen later
    // arrives through onGroup instead.
    void add(AvahiClient* c)
    {
        if (!group && !(group = avahi_entry_group_new(c, &Impl::onGroup, this))) {
            fail(QStringLiteral("This game cannot be announced on the network: %1.")
                     .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(c)))));
            return;
        }
        for (;;) {
            // Built anew on each pass and freed right after the call, as nothing here keeps it.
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
            // Commit runs only after a successful add; on failure the message uses the add's
            // error, or else the client's errno from the failed commit.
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

// Dropping first makes a second publish replace the first; both checks run before any link is
// joined.
bool Publisher::publish(const QString& serviceName, quint16 port, const GameOffer& offer)
{
    d_->drop();
    std::string why;
    // Encodes the offer; on failure why carries the explanation used as reason.
    const auto txt = txtOf(offer, &why);
    if (!txt) {
        d_->reason = QString::fromStdString(why);
        return false;
    }
    // Port 0 is refused, as browsers reject records without a port.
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
    // With a running client already on this thread, joinLink calls clientState at once, so add,
    // and possibly fail, run before this returns.
    d_->link = joinLink(d_.get(), &error);
    if (!d_->link) {
        d_->group = nullptr;
        d_->reason = noDaemon(error) ? QString::fromLatin1(kNoDaemonPublish)
                                     : QStringLiteral("This game cannot be announced on the network: %1.")
                                           .arg(QString::fromUtf8(avahi_strerror(error)));
        return false;
    }
    // Empty unless a synchronous add failed during joinLink.
    return d_->reason.isEmpty();
}

// Changes the record in place under the current name, without withdrawing the service.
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
        return d_->link != nullptr;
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

// Withdraws silently: no signal, and reason is kept.
void Publisher::withdraw() { d_->drop(); }
bool Publisher::announced() const { return d_->announced; }
QString Publisher::serviceName() const { return d_->name; }
QString Publisher::reason() const { return d_->reason; }

// ---------------------------------------------------------------- Browser

struct Browser::Impl final : LinkUser {
    // One service as one interface and protocol show it.
    struct Sighting {
        // Back pointer for onResolve, which gets only the Sighting as userdata.
        Impl* d = nullptr;
        // The key into seen, looked up afresh on each resolve since map iterators are not stored.
        QString key;
        AvahiIfIndex interface = AVAHI_IF_UNSPEC;
        AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
        // Freed with the sighting, so erasing a sighting from its list also stops its resolver.
        AvahiServiceResolver* resolver = nullptr;
        std::optional<FoundGame> game;
        ~Sighting()
        {
            if (resolver)
                avahi_service_resolver_free(resolver);
        }
    };
    struct Seen {
        std::vector<std::unique_ptr<Sighting>> sightings;
        // What receivers were last told about this service; show compares the new state against
        // it.
        std::optional<FoundGame> shown;
    };

    Browser* q;
    std::shared_ptr<Link> link;
    AvahiServiceBrowser* browser = nullptr;
    // Keyed by service name; a name seen on several interfaces or protocols collects several
    // sightings.
    std::map<QString, Seen> seen;
    bool available = false;
    bool closing = false;
    int generation = 0;
    QString reason;

    explicit Impl(Browser* q) : q(q) {}
    ~Impl() { drop(); }

    // Clears seen first, freeing the resolvers, then the browser, then the link. No lost signals
    // are sent, and available is left as it was.
    void drop()
    {
        closing = true;
        seen.clear();
        if (browser)
            avahi_service_browser_free(browser);
        browser = nullptr;
        leaveLink(link, this);
        closing = false;
        ++generation;
    }

    // Lost goes only for services that were shown, and availabilityChanged only if browsing was
    // available; the drop is deferred like Publisher's.
    void unavailable(const QString& why)
    {
        const bool was = available;
        available = false;
        reason = why;
        std::vector<QString> gone;
        for (const auto& [key, s] : seen)
            if (s.shown)
                gone.push_back(key);
        later(q, [q = q, gone, was, why] {
            for (const QString& g : gone)
                emit q->lost(g);
            if (was)
                emit q->availabilityChanged(false, why);
        });
        later(q, [q = q, gen = generation] {
            if (q->d_->generation == gen)
                q->d_->drop();
        });
    }

    // Only failure concerns browsing; the browser is created in start, and other client states
    // need no action here.
    void clientState(AvahiClient*, AvahiClientState state) override
    {
        if (!closing && state == AVAHI_CLIENT_FAILURE)
            unavailable(QString::fromLatin1(kStoppedBrowse));
    }

    static void onBrowse(AvahiServiceBrowser*, AvahiIfIndex interface, AvahiProtocol protocol,
                         AvahiBrowserEvent event, const char* name, const char* type, const char* domain,
                         AvahiLookupResultFlags, void* userdata)
    {
        auto* d = static_cast<Impl*>(userdata);
        if (d->closing)
            return;
        switch (event) {
        case AVAHI_BROWSER_NEW:
            d->sighted(interface, protocol, name, type, domain);
            break;
        case AVAHI_BROWSER_REMOVE:
            d->gone(interface, protocol, name);
            break;
        case AVAHI_BROWSER_FAILURE:
            d->unavailable(QStringLiteral("Games on the network cannot be listed: %1; type the host's address instead.")
                               .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(d->link->client)))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    // Rejects unreadable names and, past kMaxServices names or kMaxSightings per name, ignores
    // newcomers; a repeated NEW for a known interface and protocol changes nothing.
    void sighted(AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* type,
                 const char* domain)
    {
        if (!name || !type || !domain || !goodNetworkName(name, kMaxServiceName))
            return;
        const QString key = QString::fromUtf8(name);
        auto it = seen.find(key);
        if (it == seen.end()) {
            if (seen.size() >= kMaxServices)
                return;
            it = seen.emplace(key, Seen{}).first;
        }
        auto& list = it->second.sightings;
        for (const auto& s : list)
            if (s->interface == interface && s->protocol == protocol)
                return;
        if (list.size() >= kMaxSightings)
            return;
        auto s = std::make_unique<Sighting>();
        s->d = this;
        s->key = key;
        s->interface = interface;
        s->protocol = protocol;
        // The resolver stays open: it reports the record again when it changes.
        s->resolver = avahi_service_resolver_new(link->client, interface, protocol, name, type, domain,
                                                 AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0),
                                                 &Impl::onResolve, s.get());
        if (!s->resolver) {
            // Removes the entry only if this sighting would have been its first, leaving no empty
            // Seen behind.
            if (list.empty())
                seen.erase(it);
            return;
        }
        list.push_back(std::move(s));
    }

    void gone(AvahiIfIndex interface, AvahiProtocol protocol, const char* name)
    {
        if (!name)
            return;
        const auto it = seen.find(QString::fromUtf8(name));
        if (it == seen.end())
            return;
        auto& list = it->second.sightings;
        // Removing the sighting frees its resolver; show then recomputes, possibly erasing the
        // entry and emitting lost.
        std::erase_if(list, [&](const auto& s) { return s->interface == interface && s->protocol == protocol; });
        show(it);
    }

    static void onResolve(AvahiServiceResolver*, AvahiIfIndex, AvahiProtocol, AvahiResolverEvent event,
                          const char* name, const char*, const char*, const char* hostName,
                          const AvahiAddress* address, uint16_t port, AvahiStringList* txt,
                          AvahiLookupResultFlags flags, void* userdata)
    {
        auto* s = static_cast<Sighting*>(userdata);
        Impl* d = s->d;
        if (d->closing)
            return;
        // Any other resolver event clears this sighting's game, so show may fall back to another
        // sighting or report the service lost.
        if (event == AVAHI_RESOLVER_FOUND)
            s->game = gameOf(name, hostName, address, port, txt, flags);
        else
            s->game.reset();
        d->show(d->seen.find(s->key));
    }

    // Names, host and address are checked before use; a record that fails parsing still yields a
    // game with problem set and no offer, so it can be listed with the reason.
    static std::optional<FoundGame> gameOf(const char* name, const char* hostName, const AvahiAddress* address,
                                           uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags flags)
    {
        if (!name || !hostName || !address || !goodNetworkName(name, kMaxServiceName) ||
            !goodNetworkName(hostName, kMaxHostName))
            return std::nullopt;
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        FoundGame g;
        g.service = QString::fromUtf8(name);
        g.hostName = QString::fromUtf8(hostName);
        // The address goes through Avahi's text form into QHostAddress; a text Qt cannot parse
        // rejects the whole game.
        g.address = QHostAddress(QString::fromLatin1(text));
        if (g.address.isNull())
            return std::nullopt;
        g.port = port;
        // Set because all publishers and browsers of the thread share one client.
        g.ownGame = (flags & AVAHI_LOOKUP_RESULT_OUR_OWN) != 0;
        std::vector<std::string> entries;
        // One past the limit is enough for the reader to refuse the record.
        for (AvahiStringList* l = txt; l && entries.size() <= kMaxTxtEntries; l = avahi_string_list_get_next(l))
            entries.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(l)),
                                 avahi_string_list_get_size(l));
        // The list comes back last entry first.
        std::reverse(entries.begin(), entries.end());
        const TxtReading r = readTxt(entries);
        g.protocol = r.protocol;
        g.offer = r.offer;
        g.problem = QString::fromStdString(r.problem);
        if (port == 0) {
            // A port of 0 overrides whatever readTxt accepted.
            g.offer.reset();
            g.problem = QStringLiteral("The game gives no port, so it cannot be joined.");
        }
        return g;
    }

    // Tells what changed of one service: the first sighting that resolved
    // stands for it.
    void show(std::map<QString, Seen>::iterator it)
    {
        // onResolve may pass end() when its key is gone from seen.
        if (it == seen.end())
            return;
        Seen& s = it->second;
        std::optional<FoundGame> now;
        for (const auto& x : s.sightings)
            if (x->game) {
                now = x->game;
                break;
            }
        const std::optional<FoundGame> before = s.shown;
        s.shown = now;
        // Copied before the erase, which would invalidate it->first.
        const QString key = it->first;
        if (s.sightings.empty())
            seen.erase(it);
        // Found when a game appears, changed when it differs, lost when the last resolved sighting
        // or the last sighting is gone; otherwise nothing.
        if (now && !before)
            later(q, [q = q, g = *now] { emit q->found(g); });
        else if (now && before && !sameGame(*now, *before))
            later(q, [q = q, g = *now] { emit q->changed(g); });
        else if (!now && before)
            later(q, [q = q, key] { emit q->lost(key); });
    }
};

Browser::Browser(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>(this)) {}
Browser::~Browser() = default;

// A working browser is kept; otherwise everything is dropped and rebuilt, which restarts browsing
// after a failure.
bool Browser::start()
{
    if (d_->link && d_->available)
        return true;
    d_->drop();
    int error = 0;
    d_->link = joinLink(d_.get(), &error);
    if (d_->link) {
        d_->browser = avahi_service_browser_new(d_->link->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kServiceType,
                                                nullptr, static_cast<AvahiLookupFlags>(0), &Impl::onBrowse,
                                                d_.get());
        // A client was joined but the browser refused: the client's errno explains why.
        if (!d_->browser)
            error = avahi_client_errno(d_->link->client);
    }
    // Taken after the drop, which leaves available untouched, so it reflects the state before this
    // call.
    const bool was = d_->available;
    if (!d_->browser) {
        d_->drop();
        d_->available = false;
        d_->reason = noDaemon(error) ? QString::fromLatin1(kNoDaemonBrowse)
                                     : QStringLiteral("Games on the network cannot be listed: %1; "
                                                      "type the host's address instead.")
                                           .arg(QString::fromUtf8(avahi_strerror(error)));
    } else {
        d_->available = true;
        d_->reason.clear();
    }
    if (was != d_->available)
        later(this, [this, a = d_->available, r = d_->reason] { emit availabilityChanged(a, r); });
    return d_->available;
}

// Unlike a daemon failure, stopping emits neither lost nor availabilityChanged.
void Browser::stop()
{
    d_->drop();
    d_->available = false;
}

bool Browser::available() const { return d_->available; }
QString Browser::reason() const { return d_->reason; }

// Only services with a shown game are listed, ordered by service name as the map keeps them.
QList<FoundGame> Browser::games() const
{
    QList<FoundGame> out;
    for (const auto& [key, s] : d_->seen)
        if (s.shown)
            out.push_back(*s.shown);
    return out;
}

#else  // built without Avahi

// Without Avahi, every member below fails at once and gives a fixed reason.
bool discoveryBuiltIn() { return false; }

namespace {
const char* const kNotBuiltBrowse =
    "This copy of Kestamo was built without Avahi, so games on the network cannot be listed; "
    "type the host's address instead.";
const char* const kNotBuiltPublish =
    "This copy of Kestamo was built without Avahi, so this game cannot appear in other players' lists; "
    "they can type this computer's address instead.";
}  // namespace

// Holds only the name, so serviceName reports what publish was asked for.
struct Publisher::Impl {
    QString name;
};
Publisher::Publisher(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}
Publisher::~Publisher() = default;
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

// Holds nothing, as the stub Browser keeps no state.
struct Browser::Impl {};
Browser::Browser(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}
Browser::~Browser() = default;
bool Browser::start() { return false; }
void Browser::stop() {}
bool Browser::available() const { return false; }
QString Browser::reason() const { return QString::fromLatin1(kNotBuiltBrowse); }
QList<FoundGame> Browser::games() const { return {}; }

#endif

}  // namespace kestamo::net
