#pragma once
// Where the help document is looked for, in order: beside the program (so a
// build folder works), the installed data folder relative to the program (so
// any install prefix works), then the platform's data folders.
#include <QLoggingCategory>
#include <QString>
#include <QStringList>

namespace kestamo {

// Info names the document the help view loaded; a warning names the places
// looked in when there is none. Info is off unless QT_LOGGING_RULES asks.
Q_DECLARE_LOGGING_CATEGORY(lcHelp)

struct HelpDocument {
    QString path;        // the first place that has it; empty when none does
    QStringList looked;  // every place, in the order looked in
};

HelpDocument findHelpDocument();

}  // namespace kestamo
