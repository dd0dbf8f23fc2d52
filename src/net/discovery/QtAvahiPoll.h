#pragma once
// Avahi's main-loop interface on the Qt event loop of the calling thread:
// watches are socket notifiers, timeouts single-shot timers. Avahi may free a
// watch or timeout from inside its own callback, so they are deleted later,
// never while their callback runs; what is left goes with the poll, which
// must outlive the client that uses it.
#include <QObject>
#include <avahi-common/watch.h>

namespace kestamo::net {

class QtAvahiPoll {
public:
    QtAvahiPoll();
    ~QtAvahiPoll();
    QtAvahiPoll(const QtAvahiPoll&) = delete;
    QtAvahiPoll& operator=(const QtAvahiPoll&) = delete;

    const AvahiPoll* api() const { return &api_; }
    QObject* owner() { return &owner_; }

private:
    AvahiPoll api_{};
    QObject owner_;
};

}  // namespace kestamo::net
