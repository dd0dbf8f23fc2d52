/*
 * The one window table of the process, built on the first call.
 */
#include "platform/Windows.h"

namespace kestamo {

Windows& windows()
{
    static Windows w;
    return w;
}

}  // namespace kestamo
