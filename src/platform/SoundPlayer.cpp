/*
 * Plays numbered WAV sounds from the resources through effects made by the separately loaded sound
 * module. Each play() checks the silent flag, registers the resources and looks for the file, then
 * reaches the module, whose two entry points are looked up once and kept for the run. Each sound's
 * effect is made once, kept in effects_ under its number with the player as its parent, and
 * started again on every play.
 */
#include "platform/SoundPlayer.h"

#include <QFile>
#include <QtDebug>

#include "platform/Module.h"
#include "platform/Resources.h"
#include "platform/SoundModule.h"

namespace kestamo {

namespace {

struct Module {
    soundmodule::OutputPresentFn outputPresent = nullptr;
    soundmodule::NewEffectFn newEffect = nullptr;
};

// Loaded once, on the first sound; never unloaded, as its effects live on.
const Module& module()
{
    static const Module m = [] {
        QString why;
        Module found;
        found.outputPresent = reinterpret_cast<soundmodule::OutputPresentFn>(
            moduleSymbol(soundmodule::kFileName, soundmodule::kStampName, soundmodule::kStamp,
                         soundmodule::kOutputPresent, &why));
        // newEffect is looked up only when the first entry point was found, so why holds the
        // reason of whichever lookup failed.
        if (found.outputPresent)
            found.newEffect = reinterpret_cast<soundmodule::NewEffectFn>(
                moduleSymbol(soundmodule::kFileName, soundmodule::kStampName, soundmodule::kStamp,
                             soundmodule::kNewEffect, &why));
        if (found.outputPresent && found.newEffect)
            return found;
        qWarning().noquote() << "Kestamo plays no sound:" << why;
        return Module{};
    }();
    return m;
}

}  // namespace

SoundPlayer::SoundPlayer(bool silent, QObject* parent) : QObject(parent), silent_(silent) {}

bool SoundPlayer::play(int sound)
{
    if (silent_)
        return false;
    initResources();
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(sound);
    if (!QFile::exists(path))
        return false;
    const Module& m = module();
    // A failed load leaves both pointers null, so outputPresent is called only once newEffect is
    // known to exist; it is asked on every play.
    if (!m.newEffect || !m.outputPresent())
        return false;
    QObject*& effect = effects_[sound];
    // Created on first use: building the effects costs time at start-up.
    if (!effect)
        effect = m.newEffect(this, (QStringLiteral("qrc") + path).toUtf8().constData());
    // Stopping first makes a sound that is still playing start again from its beginning.
    QMetaObject::invokeMethod(effect, "stop");
    QMetaObject::invokeMethod(effect, "play");
    return true;
}

}  // namespace kestamo
