#pragma once
// What publishing and browsing share: the one Avahi client of a thread and
// the way signals leave Avahi's callbacks. Only the discovery sources
// include this; it needs Avahi's headers where the build has them.
#include <QMetaObject>
#include <QObject>
#include <utility>

#if KESTAMO_HAVE_AVAHI
#include <avahi-client/client.h>
#include <memory>
#include <vector>

#include "net/discovery/QtAvahiPoll.h"
#endif

namespace kestamo::net::avahi {

// Signals leave from the event loop, never from inside an Avahi callback: a
// receiver may delete the sender, and Avahi would then return into freed memory.
template <class F>
void later(QObject* q, F f)
{
    QMetaObject::invokeMethod(q, std::move(f), Qt::QueuedConnection);
}

#if KESTAMO_HAVE_AVAHI

// What a client's state is told to.
struct DaemonUser {
    virtual void clientState(AvahiClient* c, AvahiClientState state) = 0;

protected:
    ~DaemonUser() = default;
};

// One client for all the publishers and browsers of a thread, so that Avahi
// can tell a browser which games this very program announces. The client
// goes before the poll it runs on.
struct DaemonClient {
    QtAvahiPoll poll;
    AvahiClient* client = nullptr;
    std::vector<DaemonUser*> users;
    bool failed = false;

    ~DaemonClient();

    static void onClient(AvahiClient* c, AvahiClientState state, void* userdata);
};

// Whether the error means no daemon answers at all.
bool noDaemon(int error);

// The thread's client, made when none is alive, or nothing with the error.
// The user is told the state at once when the client is already running.
std::shared_ptr<DaemonClient> joinDaemon(DaemonUser* user, int* error);
void leaveDaemon(std::shared_ptr<DaemonClient>& daemon, DaemonUser* user);

#endif

}  // namespace kestamo::net::avahi
