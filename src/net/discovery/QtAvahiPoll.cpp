/*
 * Implements Avahi's AvahiPoll on Qt's event loop. Each descriptor watch becomes up to two
 * QSocketNotifiers and each timeout a single-shot QTimer, all parented to the poll's owner object.
 * Avahi calls the function table that the constructor fills, and each call reaches the AvahiWatch
 * or AvahiTimeout it made. Freeing marks an object dead, stops it and deletes it later, so a
 * signal already queued no longer reaches Avahi.
 */
#include "net/discovery/QtAvahiPoll.h"

#include <QSocketNotifier>
#include <QTimer>
#include <algorithm>
#include <memory>

#include <avahi-common/timeval.h>

using kestamo::net::QtAvahiPoll;

// Avahi declares these two opaque; the poll that makes them defines them.
struct AvahiWatch : QObject {
    AvahiWatch(int fd, AvahiWatchEvent events, AvahiWatchCallback cb, void* userdata, QObject* owner)
        : QObject(owner), fd(fd), cb(cb), userdata(userdata)
    {
        set(events);
    }
    // A notifier is made only when first wanted: D-Bus watches one socket
    // twice, for reading and for writing, and Qt takes one notifier per kind.
    void set(AvahiWatchEvent events)
    {
        // Once dead, a watch disables both notifiers whatever events are asked for.
        want(in, QSocketNotifier::Read, AVAHI_WATCH_IN, !dead && (events & AVAHI_WATCH_IN));
        want(out, QSocketNotifier::Write, AVAHI_WATCH_OUT, !dead && (events & AVAHI_WATCH_OUT));
    }
    void want(std::unique_ptr<QSocketNotifier>& n, QSocketNotifier::Type type, AvahiWatchEvent e, bool on)
    {
        if (!n) {
            if (!on)
                return;
            n = std::make_unique<QSocketNotifier>(fd, type);
            QObject::connect(n.get(), &QSocketNotifier::activated, this, [this, e] { fire(e); });
        }
        // A notifier, once made, is only turned on or off; it lives until the watch is deleted.
        n->setEnabled(on);
    }
    void fire(AvahiWatchEvent e)
    {
        if (dead)
            return;
        // Avahi may ask watch_get_events from inside the callback, so the event is held only for
        // the call; outside it, none is reported.
        happened = e;
        cb(this, fd, e, userdata);
        happened = static_cast<AvahiWatchEvent>(0);
    }

    int fd;
    AvahiWatchCallback cb;
    void* userdata;
    std::unique_ptr<QSocketNotifier> in;
    std::unique_ptr<QSocketNotifier> out;
    AvahiWatchEvent happened = static_cast<AvahiWatchEvent>(0);
    bool dead = false;
};

struct AvahiTimeout : QObject {
    AvahiTimeout(const struct timeval* tv, AvahiTimeoutCallback cb, void* userdata, QObject* owner)
        : QObject(owner), cb(cb), userdata(userdata)
    {
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&timer, &QTimer::timeout, this, [this] {
            // A timer already fired before free still delivers its signal, so dead is checked here
            // too.
            if (!dead)
                this->cb(this, this->userdata);
        });
        set(tv);
    }
    void set(const struct timeval* tv)
    {
        timer.stop();
        if (!tv || dead)
            return;
        // The time is absolute: wait what is left of it, rounded up.
        const AvahiUsec age = avahi_age(tv);
        // avahi_age is how long ago tv was, in microseconds, so a future deadline gives a negative
        // age. A deadline 2500 µs ahead gives left 2500 and 3 ms; one already past gives 0 ms,
        // firing on the loop's next turn. The one-day cap keeps the value within int.
        const AvahiUsec left = age >= 0 ? 0 : -age;
        const AvahiUsec ms = (left + 999) / 1000;
        timer.start(static_cast<int>(std::min<AvahiUsec>(ms, 24LL * 3600 * 1000)));
    }

    AvahiTimeoutCallback cb;
    void* userdata;
    QTimer timer;
    bool dead = false;
};

namespace {

// api->userdata is the QtAvahiPoll set in its constructor, so each new watch or timeout is
// parented to its owner.
QObject* ownerOf(const AvahiPoll* api) { return static_cast<QtAvahiPoll*>(api->userdata)->owner(); }

AvahiWatch* watchNew(const AvahiPoll* api, int fd, AvahiWatchEvent events, AvahiWatchCallback cb, void* userdata)
{
    return new AvahiWatch(fd, events, cb, userdata, ownerOf(api));
}

void watchUpdate(AvahiWatch* w, AvahiWatchEvent events) { w->set(events); }

// Non-zero only while fire is calling back; see happened.
AvahiWatchEvent watchGetEvents(AvahiWatch* w) { return w->happened; }

// The object may be freed from inside its own callback, so it is disabled at once and deleted only
// when control is back in the event loop.
void watchFree(AvahiWatch* w)
{
    w->dead = true;
    w->set(static_cast<AvahiWatchEvent>(0));
    w->deleteLater();
}

AvahiTimeout* timeoutNew(const AvahiPoll* api, const struct timeval* tv, AvahiTimeoutCallback cb, void* userdata)
{
    return new AvahiTimeout(tv, cb, userdata, ownerOf(api));
}

void timeoutUpdate(AvahiTimeout* t, const struct timeval* tv) { t->set(tv); }

void timeoutFree(AvahiTimeout* t)
{
    t->dead = true;
    t->timer.stop();
    t->deleteLater();
}

}  // namespace

namespace kestamo::net {

QtAvahiPoll::QtAvahiPoll()
{
    // Each function below finds the poll, and so the owner, through this userdata.
    api_.userdata = this;
    api_.watch_new = watchNew;
    api_.watch_update = watchUpdate;
    api_.watch_get_events = watchGetEvents;
    api_.watch_free = watchFree;
    api_.timeout_new = timeoutNew;
    api_.timeout_update = timeoutUpdate;
    api_.timeout_free = timeoutFree;
}

// owner_'s children, freed or not, go with it.
QtAvahiPoll::~QtAvahiPoll() = default;

}  // namespace kestamo::net
