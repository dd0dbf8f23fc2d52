#include "platform/Preferences.h"

#include <QSettings>
#include <QtGlobal>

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

void write(const char* key, bool on)
{
    QSettings s = store();
    s.setValue(QLatin1String(key), on);
    s.sync();
}

}  // namespace

bool showWhoseTurn() { return read("green/showWhoseTurn", true); }
void setShowWhoseTurn(bool on) { write("green/showWhoseTurn", on); }
bool showShotBowls() { return read("green/showShotBowls", true); }
void setShowShotBowls(bool on) { write("green/showShotBowls", on); }
bool largeWindow() { return read("window/large", false); }
void setLargeWindow(bool on) { write("window/large", on); }

void applyLargeWindowBeforeStart()
{
    if (!largeWindow())
        return;
    bool ok = false;
    double factor = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    if (!ok || factor <= 0)
        factor = 1.0;
    qputenv("QT_SCALE_FACTOR", QByteArray::number(factor * 2.0));
}

}  // namespace kestamo::preferences
