#include "platform/SoundModule.h"

#include <QAudioDevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

extern "C" Q_DECL_EXPORT const kestamo::ModuleStamp* kestamoSoundStamp()
{
    return &kestamo::soundmodule::kStamp;
}

extern "C" Q_DECL_EXPORT bool kestamoSoundOutputPresent()
{
    return !QMediaDevices::audioOutputs().isEmpty();
}

// A QSoundEffect for the sound at url, owned by parent; played through its
// play() and stop() slots.
extern "C" Q_DECL_EXPORT QObject* kestamoNewSoundEffect(QObject* parent, const char* url)
{
    auto* effect = new QSoundEffect(parent);
    effect->setSource(QUrl(QString::fromUtf8(url)));
    return effect;
}
