#include "platform/SoundPlayer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QtDebug>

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
        Module found;
        const QDir bin(QCoreApplication::applicationDirPath());
        QStringList tried;
        for (const QString& dir : {bin.path(), bin.filePath(QStringLiteral(KESTAMO_SOUND_FROM_BIN))}) {
            const QString path = QDir(dir).filePath(QLatin1String(soundmodule::kFileName));
            if (!QFile::exists(path)) {
                tried << path;
                continue;
            }
            QLibrary lib(path);
            found.outputPresent =
                reinterpret_cast<soundmodule::OutputPresentFn>(lib.resolve(soundmodule::kOutputPresent));
            found.newEffect = reinterpret_cast<soundmodule::NewEffectFn>(lib.resolve(soundmodule::kNewEffect));
            if (found.outputPresent && found.newEffect)
                return found;
            qWarning().noquote() << "Kestamo plays no sound:" << lib.errorString();
            return Module{};
        }
        qWarning().noquote() << "Kestamo plays no sound: no sound module in" << tried.join(QStringLiteral(", "));
        return found;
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
    if (!m.newEffect || !m.outputPresent())
        return false;
    QObject*& effect = effects_[sound];
    // Created on first use: building the effects costs time at start-up.
    if (!effect)
        effect = m.newEffect(this, (QStringLiteral("qrc") + path).toUtf8().constData());
    QMetaObject::invokeMethod(effect, "stop");
    QMetaObject::invokeMethod(effect, "play");
    return true;
}

}  // namespace kestamo
