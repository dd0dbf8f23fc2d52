#pragma once
// Parts of the program that need large Qt libraries are modules of their own,
// loaded on first use: linked in, those libraries would cost every start
// their loading.
#include <QString>
#include <QtGlobal>
#include <cstdint>

namespace kestamo {

// What a module and the program must agree on before one calls the other
// with C++ types: a module of another build may lay them out otherwise.
// Plain C, and never changed, so that a module of any build can answer it.
struct ModuleStamp {
    std::uint32_t version;   // of what crosses; raised whenever that changes
    std::uint32_t qt;        // QT_VERSION built against
    std::uint32_t sizes[2];  // sizeof what crosses
};
// Every module exports its stamp through a function of this type.
using ModuleStampFn = const ModuleStamp* (*)();

// `symbol` of the module `fileName`, looked for beside the program (a build)
// and then in the program's library folder (installed). A module stays
// loaded once found; one whose stamp (exported as `stampName`) is missing or
// differs from `stamp` is passed over as if it were not there. Null, with
// the reason in `whyNot`, when there is no such module or it lacks the symbol.
QFunctionPointer moduleSymbol(const char* fileName, const char* stampName, const ModuleStamp& stamp,
                              const char* symbol, QString* whyNot);

}  // namespace kestamo
