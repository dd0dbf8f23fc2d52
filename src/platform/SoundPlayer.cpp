#include "platform/SoundPlayer.h"

#include <QAudioDevice>
#include <QFile>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include "platform/Resources.h"

namespace kestamo {

SoundPlayer::SoundPlayer(bool silent, QObject* parent) : QObject(parent), silent_(silent) {}

bool SoundPlayer::play(int sound)
{
    if (silent_)
        return false;
    initResources();
    const QString path = QStringLiteral(":/sounds/%1.wav").arg(sound);
    if (!QFile::exists(path) || QMediaDevices::audioOutputs().isEmpty())
        return false;
    QSoundEffect*& effect = effects_[sound];
    if (!effect) {
        // Created on first use: building the effects costs time at start-up.
        effect = new QSoundEffect(this);
        effect->setSource(QUrl(QStringLiteral("qrc") + path));
    }
    effect->stop();
    effect->play();
    return true;
}

}  // namespace kestamo
