// The thread's shared Avahi client, and whether this build has one at all.
#include "net/discovery/DaemonClient.h"

#include "net/discovery/Browser.h"
#include "net/discovery/Publisher.h"

#if KESTAMO_HAVE_AVAHI
#include <avahi-common/error.h>
#endif

namespace kestamo::net {

#if KESTAMO_HAVE_AVAHI

bool discoveryBuiltIn() { return true; }

namespace avahi {

namespace {

thread_local std::weak_ptr<DaemonClient> tSharedDaemon;

}  // namespace

DaemonClient::~DaemonClient()
{
    if (client)
        avahi_client_free(client);
}

void DaemonClient::onClient(AvahiClient* c, AvahiClientState state, void* userdata)
{
    auto* daemon = static_cast<DaemonClient*>(userdata);
    if (state == AVAHI_CLIENT_FAILURE)
        daemon->failed = true;
    const std::vector<DaemonUser*> users = daemon->users;
    for (DaemonUser* u : users)
        u->clientState(c, state);
}

bool noDaemon(int error) { return error == AVAHI_ERR_NO_DAEMON || error == AVAHI_ERR_DBUS_ERROR; }

std::shared_ptr<DaemonClient> joinDaemon(DaemonUser* user, int* error)
{
    std::shared_ptr<DaemonClient> daemon = tSharedDaemon.lock();
    if (daemon && !daemon->failed) {
        daemon->users.push_back(user);
        user->clientState(daemon->client, avahi_client_get_state(daemon->client));
        return daemon;
    }
    daemon = std::make_shared<DaemonClient>();
    daemon->users.push_back(user);
    // The callback may run before avahi_client_new returns: it uses its own
    // argument, never daemon->client.
    daemon->client = avahi_client_new(daemon->poll.api(), static_cast<AvahiClientFlags>(0),
                                      &DaemonClient::onClient, daemon.get(), error);
    if (!daemon->client)
        return nullptr;
    tSharedDaemon = daemon;
    return daemon;
}

void leaveDaemon(std::shared_ptr<DaemonClient>& daemon, DaemonUser* user)
{
    if (!daemon)
        return;
    std::erase(daemon->users, user);
    daemon.reset();
}

}  // namespace avahi

#else  // built without Avahi

bool discoveryBuiltIn() { return false; }

#endif

}  // namespace kestamo::net
