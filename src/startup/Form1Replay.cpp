// The main window's replays: watching a kept match or a match file again on
// the green, and writing a kept match to a file.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "green/Green.h"
#include "green/Match.h"
#include "platform/FileChooser.h"
#include "platform/MessageBox.h"
#include "platform/Windows.h"
#include "practice/PracticePanel.h"
#include "replay/MatchFile.h"
#include "replay/ReplayPanel.h"
#include "season/Form4.h"
#include "startup/Form1.h"

namespace kestamo {

namespace {
// Used both to open and to export. The catch-all entry lets any file be picked; loadMatchFile
// decides whether it can be replayed.
const QString kMatchFilter = QStringLiteral("Kestamo matches (*.kestamo-match);;All files (*)");

// encodeName gives the path in the file system's own byte encoding, so names with non-ASCII
// characters reach the std::string-based loader and saver as the system expects them.
std::string localPath(const QString& path)
{
    return QFile::encodeName(path).toStdString();
}

QString titleOf(const replay::MatchLog& log)
{
    return QStringLiteral("%1 v %2").arg(QString::fromStdString(log.settings.side1.name),
                                         QString::fromStdString(log.settings.side2.name));
}
}  // namespace

// Returns false after telling the player when the green is taken, a practice or coach session is
// on, or the season window is up. When computer is absent, the computer-played sides come from the
// log itself.
bool Form1::watchReplay(const replay::MatchLog& log, const QString& title,
                        std::optional<std::array<bool, 2>> computer, bool fromFile)
{
    closeHelpView();
    const Windows& w = windows();
    const bool seasonWindowUp = w.form4 && w.form4->isVisible();
    // A replay already on does not count as busy, so a new replay can replace the one showing
    // without the green's running or match state blocking it.
    const bool busy = !replayOn() && (green_->running() || green::matchInProgress(green_->state()));
    const bool practising = (practice_ && practice_->isOn()) || coachOn();
    if (busy || practising || seasonWindowUp) {
        MessageBox::show(this, QStringLiteral(" Replay"),
                         QStringLiteral("A replay can be watched only when no match or practice is on the green."));
        return false;
    }
    showPathsFor(false);
    replayPanel()->watch(log, title, computer.value_or(replay::computerSidesOf(log)), fromFile);
    showAgain();
    updateCommands();
    return true;
}

void Form1::openMatchFile()
{
    closeHelpView();
    // An empty path means the chooser was cancelled, so nothing is shown.
    const QString path = FileChooser::open(this, QStringLiteral("Open Match File"), kMatchFilter);
    if (path.isEmpty())
        return;
    const replay::MatchFileRead read = replay::loadMatchFile(localPath(path));
    if (!read.log) {
        MessageBox::show(this, QStringLiteral(" Open Match File"),
                         QStringLiteral("This match file cannot be replayed:\n%1")
                             .arg(QString::fromLocal8Bit(read.error.c_str())));
        return;
    }
    // The title has two lines, the sides and then the file name, for example "Ann v Bob" over
    // "final.kestamo-match".
    watchReplay(*read.log, titleOf(*read.log) + QStringLiteral("\n") + QFileInfo(path).fileName(), std::nullopt,
                true);
}

void Form1::exportMatch(const replay::MatchLog& log, const record::MatchRow& row)
{
    // A name the player can tell apart later: the date and the sides.
    QString suggested = QString::fromStdString(row.finishedAt.substr(0, 10)) + QLatin1Char('-') +
                        QString::fromStdString(row.name1) + QStringLiteral("-v-") +
                        QString::fromStdString(row.name2);
    // Each run of characters outside the set becomes one dash, so names "Ann Lee" and "O'Brien"
    // become "Ann-Lee" and "O-Brien". substr takes at most the first ten characters of finishedAt;
    // an empty finishedAt leaves a leading dash.
    suggested.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9._-]+")), QStringLiteral("-"));
    suggested += QLatin1String(replay::kMatchFileSuffix);
    QString path = FileChooser::save(this, QStringLiteral("Export Match"), suggested, kMatchFilter);
    if (path.isEmpty())
        return;
    // The suffix is added only when the chosen name has no extension at all: "final" gains it,
    // while "final.txt" is written as typed.
    if (!path.endsWith(QLatin1String(replay::kMatchFileSuffix)) && QFileInfo(path).suffix().isEmpty())
        path += QLatin1String(replay::kMatchFileSuffix);
    // An empty result means the file was written; anything else is the reason it was not.
    const std::string why = replay::saveMatchFile(localPath(path), log);
    if (!why.empty())
        MessageBox::show(this, QStringLiteral(" Export Match"),
                         QStringLiteral("The match could not be written:\n%1").arg(QString::fromLocal8Bit(why.c_str())));
    else
        MessageBox::show(this, QStringLiteral(" Export Match"),
                         QStringLiteral("The match is saved in %1").arg(QDir::toNativeSeparators(path)));
}

}  // namespace kestamo
