/*
 * Builds an ordered list of places where HelpReadMe.txt may be: beside the program, a data folder
 * relative to the program, then the platform's generic data folders. It returns the first place
 * that holds a regular file, together with the whole list so that a message can name every place
 * looked in.
 */
#include "startup/HelpDocument.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#ifndef KESTAMO_DOCS_FROM_BIN
// A build may define another path relative to the program's folder; this one is used when none is
// given.
#define KESTAMO_DOCS_FROM_BIN "../share/kestamo"
#endif

namespace kestamo {

Q_LOGGING_CATEGORY(lcHelp, "kestamo.help", QtWarningMsg)

HelpDocument findHelpDocument()
{
    const QString name = QStringLiteral("HelpReadMe.txt");
    const QString bin = QCoreApplication::applicationDirPath();
    HelpDocument doc;
    doc.looked << bin + QLatin1Char('/') + name
               << QDir::cleanPath(bin + QStringLiteral("/" KESTAMO_DOCS_FROM_BIN "/") + name);
    // The folders QStandardPaths::locate() would search, listed for the message.
    const QString rel = QStringLiteral("kestamo/") + name;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericDataLocation)) {
        const QString place = QDir::cleanPath(dir + QLatin1Char('/') + rel);
        // A platform folder can resolve to a place already listed, for example the install's own
        // share folder; it is listed once.
        if (!doc.looked.contains(place))
            doc.looked << place;
    }
    for (const QString& place : std::as_const(doc.looked)) {
        if (QFileInfo(place).isFile()) {
            doc.path = place;
            // The first hit wins, so the list's order is the order of priority.
            break;
        }
    }
    return doc;
}

}  // namespace kestamo
