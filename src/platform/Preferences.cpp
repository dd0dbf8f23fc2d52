#include "platform/Preferences.h"

#include <QSettings>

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

}  // namespace kestamo::preferences
