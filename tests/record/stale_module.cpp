// A module of another build, as one left behind beside the program would
// be: its entry points under their usual names, its stamp different or,
// from before modules had stamps, missing. Nothing in it may be called.
#include "platform/SoundModule.h"
#include "record/RecordModule.h"

#if defined(KESTAMO_STALE_RECORD)
extern "C" Q_DECL_EXPORT const kestamo::ModuleStamp* kestamoRecordStamp()
{
    static const kestamo::ModuleStamp stamp{kestamo::record::kRecordStamp.version + 1, QT_VERSION,
                                            {kestamo::record::kRecordStamp.sizes[0],
                                             kestamo::record::kRecordStamp.sizes[1]}};
    return &stamp;
}

// Laid out as that other build's entry was, not as this one's.
extern "C" Q_DECL_EXPORT const void* kestamoRecordEntry()
{
    static const char other[8] = {};
    return other;
}
#elif defined(KESTAMO_STALE_SOUND)
extern "C" Q_DECL_EXPORT bool kestamoSoundOutputPresent()
{
    return true;
}

extern "C" Q_DECL_EXPORT QObject* kestamoNewSoundEffect(QObject*, const char*)
{
    return nullptr;
}
#endif
