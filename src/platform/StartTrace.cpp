/*
 * Prints start-up marks on standard error when KESTAMO_START_TRACE is set. Each mark gives the
 * elapsed wall time, the user plus system CPU time from getrusage, and the stage. The first-frame
 * mark adds VmHWM from /proc/self/status.
 */
#include "platform/StartTrace.h"

#include <sys/resource.h>

#include <QElapsedTimer>
#include <QFile>
#include <cstdio>
#include <cstdlib>

namespace kestamo {

namespace {

QElapsedTimer& clock()
{
    // The timer starts on the first call of clock(), which is the first printed mark.
    static QElapsedTimer t = [] {
        QElapsedTimer c;
        c.start();
        return c;
    }();
    return t;
}

double cpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // Seconds become milliseconds by times 1e3 and microseconds by divided by 1e3; for example, 1
    // s and 250000 us give 1250 ms.
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

QByteArray peakMemory()
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return "?";
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).simplified();
    return "?";
}

}  // namespace

bool startTraceOn()
{
    // The variable is read once, so setting it later in the run changes nothing.
    static const bool on = std::getenv("KESTAMO_START_TRACE") != nullptr;
    return on;
}

void startTrace(const char* stage)
{
    if (!startTraceOn())
        return;
    std::fprintf(stderr, "kestamo start: %8.2f ms  cpu %7.2f ms  %s\n", clock().nsecsElapsed() / 1e6, cpuMs(), stage);
}

void startTraceFirstFrame()
{
    if (!startTraceOn())
        return;
    startTrace("first frame of the main window");
    std::fprintf(stderr, "kestamo start: peak memory %s\n", peakMemory().constData());
}

}  // namespace kestamo
