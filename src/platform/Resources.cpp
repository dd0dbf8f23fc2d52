/*
 * Registers the kestamo resource file at most once per process, and only in builds that define
 * KESTAMO_HAVE_RESOURCES.
 */
#include "platform/Resources.h"

#include <QtGlobal>

static void registerKestamoResources()
{
#ifdef KESTAMO_HAVE_RESOURCES
    Q_INIT_RESOURCE(kestamo);
#endif
}

namespace kestamo {

void initResources()
{
    static const bool done = [] {
        registerKestamoResources();
        return true;
    }();
    (void)done;
}

}  // namespace kestamo
