#pragma once
// Parts of the program that need large Qt libraries are modules of their own,
// loaded on first use: linked in, those libraries would cost every start
// their loading.
#include <QString>
#include <QtGlobal>

namespace kestamo {

// `symbol` of the module `fileName`, looked for beside the program (a build)
// and then in the program's library folder (installed). A module stays
// loaded once found. Null, with the reason in `whyNot`, when there is no such
// module or it lacks the symbol.
QFunctionPointer moduleSymbol(const char* fileName, const char* symbol, QString* whyNot);

}  // namespace kestamo
