#include "platform/Preferences.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QtGlobal>
#include <vector>

namespace kestamo::preferences {

namespace {

// Named in full, so that the file is the same whatever the application's
// names were set to: $XDG_CONFIG_HOME/kestamo/kestamo.conf.
QSettings store()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("kestamo"),
                     QStringLiteral("kestamo"));
}

bool read(const char* key, bool fallback)
{
    return store().value(QLatin1String(key), fallback).toBool();
}

void write(const QString& key, const QVariant& value)
{
    QSettings s = store();
    s.setValue(key, value);
    s.sync();
}

void write(const char* key, bool on)
{
    write(QLatin1String(key), QVariant(on));
}

// A whole number kept under `key`; `fallback` when missing or not a number.
int number(const QString& key, int fallback)
{
    bool ok = false;
    const int value = store().value(key, fallback).toInt(&ok);
    return ok ? value : fallback;
}

}  // namespace

bool showWhoseTurn() { return read("green/showWhoseTurn", true); }
void setShowWhoseTurn(bool on) { write("green/showWhoseTurn", on); }
bool showShotBowls() { return read("green/showShotBowls", true); }
void setShowShotBowls(bool on) { write("green/showShotBowls", on); }
bool showPaths(bool inPractice)
{
    return inPractice ? read("practice/showPaths", true) : read("green/showPaths", false);
}
void setShowPaths(bool inPractice, bool on) { write(inPractice ? "practice/showPaths" : "green/showPaths", on); }

namespace {
const char* headKey(PlayKind kind)
{
    switch (kind) {
    case PlayKind::singles: return "green/showHeadSingles";
    case PlayKind::teams: return "green/showHeadTeams";
    case PlayKind::practice: return "practice/showHead";
    }
    return "green/showHeadSingles";
}
}  // namespace

bool showHeadUpClose(PlayKind kind) { return read(headKey(kind), kind != PlayKind::singles); }
void setShowHeadUpClose(PlayKind kind, bool on) { write(headKey(kind), on); }

int practiceChoice(const char* name, int fallback)
{
    return number(QStringLiteral("practice/") + QLatin1String(name), fallback);
}

void setPracticeChoice(const char* name, int value)
{
    write(QStringLiteral("practice/") + QLatin1String(name), value);
}

int gameFormat()
{
    const int value = number(QStringLiteral("game/format"), 0);
    return value >= 0 && value <= 3 ? value : 0;
}

void setGameFormat(int format)
{
    write(QStringLiteral("game/format"), format);
}

QString networkName()
{
    return store().value(QStringLiteral("network/name")).toString();
}

void setNetworkName(const QString& name)
{
    write(QStringLiteral("network/name"), name);
}

int networkChoice(const char* name, int fallback)
{
    return number(QStringLiteral("network/") + QLatin1String(name), fallback);
}

void setNetworkChoice(const char* name, int value)
{
    write(QStringLiteral("network/") + QLatin1String(name), value);
}

QString internetText(const char* name)
{
    return store().value(QStringLiteral("internet/") + QLatin1String(name)).toString();
}

void setInternetText(const char* name, const QString& value)
{
    write(QStringLiteral("internet/") + QLatin1String(name), value);
}

QString networkAddress()
{
    return store().value(QStringLiteral("network/address")).toString();
}

void setNetworkAddress(const QString& address)
{
    write(QStringLiteral("network/address"), address);
}

int friendlyChoice(const char* name, int fallback)
{
    return number(QStringLiteral("friendly/") + QLatin1String(name), fallback);
}

void setFriendlyChoice(const char* name, int value)
{
    write(QStringLiteral("friendly/") + QLatin1String(name), value);
}

bool largeWindow() { return read("window/large", false); }
void setLargeWindow(bool on) { write("window/large", on); }

namespace {
int chosenScale = 1;
}  // namespace

int largestScaleThatFits(QSize usual, QSize available)
{
    const QSize doubled = usual * 2;
    return doubled.width() <= available.width() && doubled.height() <= available.height() ? 2 : 1;
}

int windowScale() { return chosenScale; }

QSize usualWindowSize()
{
    return store().value(QStringLiteral("window/usualSize")).toSize();
}

void setUsualWindowSize(QSize usual)
{
    write(QStringLiteral("window/usualSize"), usual);
}

void applyLargeWindowBeforeStart(int argc, char** argv)
{
    chosenScale = 1;
    if (!largeWindow())
        return;
    const QSize usual = usualWindowSize();
    if (!usual.isValid())
        return;
    // Qt fixes the scale when the application starts, so the screen is
    // looked at by one that is thrown away. It may take options out of the
    // list it is given; the real one must still see them. It draws nothing
    // and measures no text: on X11, a thrown-away application that has used
    // fonts at times leaves the next one unable to connect to the display.
    QSize available;
    {
        std::vector<char*> args(argv, argv + argc);
        args.push_back(nullptr);
        int count = argc;
        QGuiApplication probe(count, args.data());
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            available = screen->availableGeometry().size();
    }
    if (largestScaleThatFits(usual, available) < 2)
        return;
    chosenScale = 2;
    bool ok = false;
    double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || factor <= 0)
        factor = 1.0;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * 2.0));
}

}  // namespace kestamo::preferences
