#pragma once
// Waits until `done` holds or `timeoutMs` has passed, running the event loop
// all the while. QTest::qWaitFor sleeps 10 ms between its looks, so a chain
// of short timers or a conversation between two sockets in one process moves
// one step per 10 ms there; here each step runs as soon as it is due.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QTimer>

namespace kestamo::test {

template <typename Done>
bool waitFor(Done done, int timeoutMs)
{
    if (done())
        return true;
    QDeadlineTimer deadline(timeoutMs);
    // Wakes the loop now and then, so a state that changes outside an event
    // (a child process, the clock) is seen too.
    QTimer wake;
    wake.start(5);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (done())
            return true;
    }
    return done();
}

}  // namespace kestamo::test
