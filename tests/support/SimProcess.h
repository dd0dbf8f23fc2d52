#pragma once
// kestamo-sim run by a window test: its output kept as it comes, and the
// process ended with the test whatever became of it.
#include <QProcess>
#include <QStringList>

#include "WaitFor.h"

namespace kestamo::testing {

struct SimProcess {
    QProcess process;
    QByteArray out, err;

    bool start(const QString& program, const QStringList& args)
    {
        process.setProgram(program);
        process.setArguments(args);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { out += process.readAllStandardOutput(); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { err += process.readAllStandardError(); });
        process.start();
        return process.waitForStarted(5000);
    }
    // What it has said on stderr so far.
    const QByteArray& errSoFar()
    {
        err += process.readAllStandardError();
        return err;
    }
    // Ended (or ends within `ms`), its output all read.
    bool ended(int ms = 20000)
    {
        const bool done = test::waitFor([this] { return process.state() == QProcess::NotRunning; }, ms);
        out += process.readAllStandardOutput();
        err += process.readAllStandardError();
        return done;
    }
    ~SimProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }
};

}  // namespace kestamo::testing
