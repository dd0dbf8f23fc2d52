#pragma once
#include <QHash>
#include <QObject>

namespace kestamo {

// Plays the program's two sounds (101, 102) and returns at once. Without an
// audio output, or without its sound module (SoundModule.h), it stays silent.
class SoundPlayer : public QObject {
    Q_OBJECT
public:
    explicit SoundPlayer(bool silent = false, QObject* parent = nullptr);

    // Returns false when nothing could be played (silent, no output, unknown sound).
    bool play(int sound);

private:
    bool silent_;
    QHash<int, QObject*> effects_;
};

}  // namespace kestamo
