// What the head up close costs a watched match: one fours match of two
// computer players on a shown green, run as a watched match runs (unpaced,
// the green drawn about once a frame), with the head up close on or off.
// Prints the process's CPU seconds and the match's result, which must be the
// same either way.
//   kestamo-watch-head on|off [matches]
#include <QApplication>
#include <QTimer>
#include <sys/resource.h>

#include <cstdio>
#include <cstring>

#include "green/Green.h"
#include "green/HeadView.h"
#include "green/Match.h"
#include "opponent/Form3.h"
#include "platform/MessageBox.h"
#include "platform/Timings.h"

using namespace kestamo;

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 2 || (std::strcmp(argv[1], "on") != 0 && std::strcmp(argv[1], "off") != 0)) {
        std::fprintf(stderr, "usage: kestamo-watch-head on|off [matches]\n");
        return 2;
    }
    const bool on = std::strcmp(argv[1], "on") == 0;
    const int matches = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
    MessageBox::setAnswerer([](const QString&, const QString&, BoxButtons) { return BoxAnswer::Ok; });

    Green green;
    Form3 computer(green);
    green.show();
    green.headView()->setOn(on);
    green.setComputerPace(timings::kComputerPaceWatchedMs);
    green.random().seed(2024);

    int played = 0;
    int total1 = 0;
    int total2 = 0;
    int ends = 0;
    const auto next = [&] {
        green.setSettings(0, 1, 21, 1, 5);
        green.prepareMatch(2, green::jackHome(2), 1, 2600, 3, 11, green::Format::fours);
        green.activateMatch();
    };
    QObject::connect(&green, &Green::gameCompleted, &green, [&] {
        const green::MatchState& s = green.state();
        total1 += s.Total1;
        total2 += s.Total2;
        ends += static_cast<int>(s.endShots.size());
        if (++played == matches)
            QTimer::singleShot(0, &app, &QApplication::quit);
        else
            QTimer::singleShot(0, &green, next);
    });
    const double start = cpuSeconds();
    QTimer::singleShot(0, &green, next);
    QApplication::exec();
    std::printf("head=%s matches=%d ends=%d totals=%d-%d cpu=%.3f\n", on ? "on" : "off", played, ends, total1,
                total2, cpuSeconds() - start);
    return 0;
}
