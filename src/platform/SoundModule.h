#pragma once
// The part of the sound player that needs Qt Multimedia lives in a module of
// its own, loaded with the first sound: linked into the program, Multimedia
// and the score of libraries it pulls in cost every start their loading.
#include <QObject>

#include "platform/Module.h"

namespace kestamo::soundmodule {

// The module's file name, beside the program in a build and under the
// library folder once installed.
inline constexpr const char* kFileName = "kestamo-sound.so";

// Its entry points, by these names.
using OutputPresentFn = bool (*)();
using NewEffectFn = QObject* (*)(QObject* parent, const char* url);
inline constexpr const char* kOutputPresent = "kestamoSoundOutputPresent";
inline constexpr const char* kNewEffect = "kestamoNewSoundEffect";
// Its stamp, by this name; raise the version with any change to the above.
inline constexpr const char* kStampName = "kestamoSoundStamp";
inline constexpr ModuleStamp kStamp{1, QT_VERSION, {sizeof(QObject), sizeof(const char*)}};

}  // namespace kestamo::soundmodule
