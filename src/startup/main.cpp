#include <QApplication>
#include <QCommandLineParser>
#include <cstring>

#include "platform/AppStyle.h"
#include "platform/Preferences.h"
#include "platform/Resources.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "startup/Form8.h"
#include "platform/StartTrace.h"

namespace {

void nameApplication()
{
    QCoreApplication::setApplicationName(QStringLiteral("kestamo"));
    QCoreApplication::setApplicationVersion(QStringLiteral(KESTAMO_VERSION));
}

bool asksHelpOrVersion(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        for (const char* o : {"-h", "-?", "--help", "--help-all", "-v", "--version"})
            if (std::strcmp(argv[i], o) == 0)
                return true;
    return false;
}

}  // namespace

int main(int argc, char** argv)
{
    kestamo::startTrace("main");
    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Kestamo, a lawn bowls game."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption guide(QStringLiteral("guide"), QStringLiteral("Start with the guide (Help > Contents) open."));
    options.addOption(guide);

    // Answered on a terminal without a display, which a window could not be.
    if (asksHelpOrVersion(argc, argv)) {
        QCoreApplication app(argc, argv);
        nameApplication();
        options.process(app);  // prints and exits
    }

    kestamo::preferences::applyLargeWindowBeforeStart(argc, argv);
    QApplication app(argc, argv);
    kestamo::startTrace("application");
    kestamo::AppStyle::useForApplication();
    nameApplication();
    // Wayland matches the window to the menu entry and its icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("org.kestamo.Kestamo"));
    // Every window stays loaded until the quit procedure ends the program.
    QApplication::setQuitOnLastWindowClosed(false);
    options.process(app);

    kestamo::initResources();
    kestamo::startTrace("resources");

    kestamo::Form8 form8;
    form8.openGuide = options.isSet(guide);
    if (!form8.load())
        return 1;
    const int status = QApplication::exec();
    // Before Qt's own teardown, so the lock file is surely gone.
    kestamo::releaseDataFolder();
    return status;
}
