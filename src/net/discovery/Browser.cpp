// Listing the games on the network: one resolver a service, interface and
// protocol, the first that resolves standing for the service; without Avahi
// it only says why not.
#include "net/discovery/Browser.h"

#include <algorithm>
#include <map>
#include <string>
#include <utility>
#include <vector>

#if KESTAMO_HAVE_AVAHI
#include <avahi-client/client.h>
#include <avahi-client/lookup.h>
#include <avahi-common/error.h>
#include <avahi-common/strlst.h>

#include "net/discovery/DaemonClient.h"
#endif

namespace kestamo::net {

#if KESTAMO_HAVE_AVAHI

namespace {

const char* const kNoDaemonBrowse =
    "No Avahi daemon runs on this computer, so games on the network cannot be listed; "
    "type the host's address instead.";
const char* const kStoppedBrowse =
    "The Avahi daemon stopped, so games on the network cannot be listed; type the host's address instead.";

// Every shown field is compared, so changed is emitted only when something a listener sees is
// different.
bool sameGame(const FoundGame& a, const FoundGame& b)
{
    return a.service == b.service && a.hostName == b.hostName && a.address == b.address && a.port == b.port &&
           a.protocol == b.protocol && a.offer == b.offer && a.problem == b.problem && a.ownGame == b.ownGame;
}

// A lot of services or sightings from one network is a flood, not games.
constexpr std::size_t kMaxServices = 256;
// Limits per network: new services past kMaxServices, and sightings of one service past
// kMaxSightings, are ignored.
constexpr std::size_t kMaxSightings = 16;

}  // namespace

struct Browser::Impl final : avahi::DaemonUser {
    // One service as one interface and protocol show it.
    struct Sighting {
        // The static resolver callback gets only the Sighting, and reaches the Impl through this
        // back pointer.
        Impl* d = nullptr;
        // The service name, used to find this sighting's Seen entry in seen again.
        QString key;
        AvahiIfIndex interface = AVAHI_IF_UNSPEC;
        AvahiProtocol protocol = AVAHI_PROTO_UNSPEC;
        // Owned by the Sighting: erasing it from its list stops the resolver.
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
        // What listeners were last told of this service, compared against to pick found, changed
        // or lost.
        std::optional<FoundGame> shown;
    };

    Browser* q;
    std::shared_ptr<avahi::DaemonClient> daemon;
    AvahiServiceBrowser* browser = nullptr;
    std::map<QString, Seen> seen;
    bool available = false;
    bool closing = false;
    // Increased by every drop, so a deferred drop queued before a start or stop sees a new value
    // and does nothing.
    int generation = 0;
    QString reason;

    explicit Impl(Browser* q) : q(q) {}
    ~Impl() { drop(); }

    void drop()
    {
        // While closing is set, browse and resolve callbacks return at once; freeing the
        // sightings, browser and daemon share happens under it.
        closing = true;
        seen.clear();
        if (browser)
            avahi_service_browser_free(browser);
        browser = nullptr;
        avahi::leaveDaemon(daemon, this);
        closing = false;
        // drop tells listeners nothing; the shown games simply vanish.
        ++generation;
    }

    void unavailable(const QString& why)
    {
        const bool was = available;
        available = false;
        reason = why;
        std::vector<QString> gone;
        // Keys are taken now, because the deferred drop clears seen before listeners could ask.
        for (const auto& [key, s] : seen)
            if (s.shown)
                gone.push_back(key);
        avahi::later(q, [q = q, gone, was, why] {
            for (const QString& g : gone)
                emit q->lost(g);
            // availabilityChanged is emitted only if the browser was available.
            if (was)
                emit q->availabilityChanged(false, why);
        });
        avahi::later(q, [q = q, gen = generation] {
            // The drop is deferred, and skipped if a start or stop has dropped in between.
            if (q->d_->generation == gen)
                q->d_->drop();
        });
    }

    void clientState(AvahiClient*, AvahiClientState state) override
    {
        // Only a failure ends listing, and not one that arises while dropping.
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
                               .arg(QString::fromUtf8(avahi_strerror(avahi_client_errno(d->daemon->client)))));
            break;
        case AVAHI_BROWSER_ALL_FOR_NOW:
        // Neither event changes what is listed.
        case AVAHI_BROWSER_CACHE_EXHAUSTED:
            break;
        }
    }

    void sighted(AvahiIfIndex interface, AvahiProtocol protocol, const char* name, const char* type,
                 const char* domain)
    {
        // Names that are missing or fail goodNetworkName are not listed.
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
        s->resolver = avahi_service_resolver_new(daemon->client, interface, protocol, name, type, domain,
                                                 AVAHI_PROTO_UNSPEC, static_cast<AvahiLookupFlags>(0),
                                                 &Impl::onResolve, s.get());
        if (!s->resolver) {
            // A service with no sighting left, such as the one just added here, is removed.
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
        // Removing sightings frees their resolvers. show then reports lost, or changed to another
        // sighting's game, or nothing.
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
        // Any event but FOUND clears this sighting's game, so another sighting, or none, may stand
        // for the service.
        if (event == AVAHI_RESOLVER_FOUND)
            s->game = gameOf(name, hostName, address, port, txt, flags);
        else
            s->game.reset();
        d->show(d->seen.find(s->key));
    }

    static std::optional<FoundGame> gameOf(const char* name, const char* hostName, const AvahiAddress* address,
                                           uint16_t port, AvahiStringList* txt, AvahiLookupResultFlags flags)
    {
        // A record with bad names or no address gives no game.
        if (!name || !hostName || !address || !goodNetworkName(name, kMaxServiceName) ||
            !goodNetworkName(hostName, kMaxHostName))
            return std::nullopt;
        char text[AVAHI_ADDRESS_STR_MAX] = {};
        avahi_address_snprint(text, sizeof text, address);
        FoundGame g;
        g.service = QString::fromUtf8(name);
        g.hostName = QString::fromUtf8(hostName);
        g.address = QHostAddress(QString::fromLatin1(text));
        // An address string QHostAddress cannot parse gives no game.
        if (g.address.isNull())
            return std::nullopt;
        g.port = port;
        // Set when the record is this computer's own.
        g.ownGame = (flags & AVAHI_LOOKUP_RESULT_OUR_OWN) != 0;
        std::vector<std::string> entries;
        // One past the limit is enough for the reader to refuse the record.
        for (AvahiStringList* l = txt; l && entries.size() <= kMaxTxtEntries; l = avahi_string_list_get_next(l))
            entries.emplace_back(reinterpret_cast<const char*>(avahi_string_list_get_text(l)),
                                 avahi_string_list_get_size(l));
        // The list comes back last entry first.
        std::reverse(entries.begin(), entries.end());
        // protocol, offer and problem come from readTxt alone.
        const TxtReading r = readTxt(entries);
        g.protocol = r.protocol;
        g.offer = r.offer;
        g.problem = QString::fromStdString(r.problem);
        // With port 0 the game stays listed, but it has no offer and a problem saying why.
        if (port == 0) {
            g.offer.reset();
            g.problem = QStringLiteral("The game gives no port, so it cannot be joined.");
        }
        return g;
    }

    // Tells what changed of one service: the first sighting that resolved
    // stands for it.
    void show(std::map<QString, Seen>::iterator it)
    {
        if (it == seen.end())
            return;
        // The order of sightings decides which one stands: the earliest still-resolved one.
        Seen& s = it->second;
        std::optional<FoundGame> now;
        for (const auto& x : s.sightings)
            if (x->game) {
                now = x->game;
                break;
            }
        const std::optional<FoundGame> before = s.shown;
        s.shown = now;
        // The key is copied because erasing the entry would leave it dangling.
        const QString key = it->first;
        if (s.sightings.empty())
            seen.erase(it);
        // Signals are deferred through avahi::later. Nothing is sent when nothing changed.
        if (now && !before)
            avahi::later(q, [q = q, g = *now] { emit q->found(g); });
        else if (now && before && !sameGame(*now, *before))
            avahi::later(q, [q = q, g = *now] { emit q->changed(g); });
        else if (!now && before)
            avahi::later(q, [q = q, key] { emit q->lost(key); });
    }
};

Browser::Browser(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>(this)) {}
Browser::~Browser() = default;

bool Browser::start()
{
    // Already running and available: nothing to do.
    if (d_->daemon && d_->available)
        return true;
    // Any previous browser, client and listing are let go before joining again.
    d_->drop();
    int error = 0;
    d_->daemon = avahi::joinDaemon(d_.get(), &error);
    if (d_->daemon) {
        d_->browser = avahi_service_browser_new(d_->daemon->client, AVAHI_IF_UNSPEC, AVAHI_PROTO_UNSPEC, kServiceType,
                                                nullptr, static_cast<AvahiLookupFlags>(0), &Impl::onBrowse,
                                                d_.get());
        // The client's error replaces the join error, so the reason names what failed.
        if (!d_->browser)
            error = avahi_client_errno(d_->daemon->client);
    }
    const bool was = d_->available;
    if (!d_->browser) {
        // Releases the daemon share joined above even though browsing failed.
        d_->drop();
        d_->available = false;
        // A missing daemon gets its own message; any other error is spelled out by avahi_strerror.
        d_->reason = avahi::noDaemon(error) ? QString::fromLatin1(kNoDaemonBrowse)
                                            : QStringLiteral("Games on the network cannot be listed: %1; "
                                                             "type the host's address instead.")
                                                  .arg(QString::fromUtf8(avahi_strerror(error)));
    } else {
        d_->available = true;
        d_->reason.clear();
    }
    if (was != d_->available)
        avahi::later(this, [this, a = d_->available, r = d_->reason] { emit availabilityChanged(a, r); });
    return d_->available;
}

void Browser::stop()
{
    // Listeners get no lost or availabilityChanged signals from a stop.
    d_->drop();
    d_->available = false;
}

bool Browser::available() const { return d_->available; }
QString Browser::reason() const { return d_->reason; }

QList<FoundGame> Browser::games() const
{
    QList<FoundGame> out;
    // Only services with a shown game, in key order.
    for (const auto& [key, s] : d_->seen)
        if (s.shown)
            out.push_back(*s.shown);
    return out;
}

#else  // built without Avahi

namespace {
const char* const kNotBuiltBrowse =
    "This copy of Kestamo was built without Avahi, so games on the network cannot be listed; "
    "type the host's address instead.";
}  // namespace

struct Browser::Impl {};
Browser::Browser(QObject* parent) : QObject(parent), d_(std::make_unique<Impl>()) {}
Browser::~Browser() = default;
// Without Avahi, start always fails and reason always gives the fixed text.
bool Browser::start() { return false; }
void Browser::stop() {}
bool Browser::available() const { return false; }
QString Browser::reason() const { return QString::fromLatin1(kNotBuiltBrowse); }
QList<FoundGame> Browser::games() const { return {}; }

#endif

}  // namespace kestamo::net
