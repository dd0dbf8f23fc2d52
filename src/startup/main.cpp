#include <QApplication>
#include <QCommandLineParser>

#include "platform/Resources.h"
#include "startup/Form8.h"

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kestamo"));
    QApplication::setApplicationVersion(QStringLiteral(KESTAMO_VERSION));
    // Wayland matches the window to the menu entry and its icon by this name.
    QApplication::setDesktopFileName(QStringLiteral("org.kestamo.Kestamo"));
    // Every window stays loaded until the quit procedure ends the program.
    QApplication::setQuitOnLastWindowClosed(false);

    QCommandLineParser options;
    options.setApplicationDescription(QStringLiteral("Kestamo, a lawn bowls game."));
    options.addHelpOption();
    options.addVersionOption();
    const QCommandLineOption guide(QStringLiteral("guide"), QStringLiteral("Start with the guide (Help > Contents) open."));
    options.addOption(guide);
    options.process(app);

    kestamo::initResources();

    kestamo::Form8 form8;
    form8.openGuide = options.isSet(guide);
    form8.load();
    return QApplication::exec();
}
