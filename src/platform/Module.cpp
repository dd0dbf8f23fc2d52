/*
 * Finds a symbol in a loadable module, first beside the program and then in its library folder.
 * Each file found is loaded and its exported stamp is checked against the caller's before the
 * symbol is resolved. A missing file or a differing stamp moves the search on to the next folder.
 */
#include "platform/Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>
#include <algorithm>
#include <iterator>

namespace kestamo {

namespace {
bool sameStamp(const ModuleStamp& a, const ModuleStamp& b)
{
    // Version, Qt and both sizes must all agree.
    return a.version == b.version && a.qt == b.qt && std::equal(std::begin(a.sizes), std::end(a.sizes), b.sizes);
}
}  // namespace

QFunctionPointer moduleSymbol(const char* fileName, const char* stampName, const ModuleStamp& stamp,
                              const char* symbol, QString* whyNot)
{
    const QDir bin(QCoreApplication::applicationDirPath());
    QStringList tried;
    for (const QString& dir : {bin.path(), bin.filePath(QStringLiteral(KESTAMO_MODULES_FROM_BIN))}) {
        const QString path = QDir(dir).filePath(QLatin1String(fileName));
        if (!QFile::exists(path)) {
            tried << path;
            continue;
        }
        QLibrary lib(path);
        // A file that is there but will not load ends the search, so the later folder is never
        // tried.
        if (!lib.load()) {
            if (whyNot)
                *whyNot = lib.errorString();
            return nullptr;
        }
        // Nothing else of a module is called before its stamp matches ours:
        // one of another build, or from before modules had stamps, is as
        // good as none.
        const auto stampOf = reinterpret_cast<ModuleStampFn>(lib.resolve(stampName));
        const ModuleStamp* theirs = stampOf ? stampOf() : nullptr;
        if (!theirs || !sameStamp(*theirs, stamp)) {
            tried << path;
            continue;
        }
        if (const QFunctionPointer found = lib.resolve(symbol))
            return found;
        if (whyNot)
            *whyNot = QStringLiteral("%1 has no %2").arg(path, QLatin1String(symbol));
        return nullptr;
    }
    // Reached only when each folder had no such file or only one of another build; the reason
    // lists every path passed over.
    if (whyNot)
        *whyNot = QStringLiteral("no %1 of this build in %2").arg(QLatin1String(fileName),
                                                                  tried.join(QStringLiteral(", ")));
    return nullptr;
}

}  // namespace kestamo
