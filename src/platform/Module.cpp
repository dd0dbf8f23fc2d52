#include "platform/Module.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QStringList>

namespace kestamo {

QFunctionPointer moduleSymbol(const char* fileName, const char* symbol, QString* whyNot)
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
        if (const QFunctionPointer found = lib.resolve(symbol))
            return found;
        if (whyNot)
            *whyNot = lib.isLoaded() ? QStringLiteral("%1 has no %2").arg(path, QLatin1String(symbol))
                                     : lib.errorString();
        return nullptr;
    }
    if (whyNot)
        *whyNot = QStringLiteral("no %1 in %2").arg(QLatin1String(fileName), tried.join(QStringLiteral(", ")));
    return nullptr;
}

}  // namespace kestamo
