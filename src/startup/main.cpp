#include <QApplication>

#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "startup/Form8.h"

int main(int argc, char** argv)
{
    kestamo::preferences::applyLargeWindowBeforeStart();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestamo"));
    // Every window stays loaded until the quit procedure ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    kestamo::initResources();

    kestamo::Form8 form8;
    form8.load();
    return QApplication::exec();
}
