// The main window's menu commands, help view and quit procedure.
#include <QApplication>
#include <algorithm>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalBlocker>

#include <QDateTime>

#include "coach/Coach.h"
#include "friendly/FriendlyDialog.h"
#include "green/Green.h"
#include "green/MatchDraws.h"
#include "green/Players.h"
#include "platform/Timings.h"
#include "season/SeasonTables.h"
#include "platform/MessageBox.h"
#include "platform/Preferences.h"
#include "learn/ChallengePanel.h"
#include "practice/PracticePanel.h"
#include "replay/GreenLog.h"
#include "replay/MatchFile.h"
#include "replay/ReplayPanel.h"
#include "platform/Twips.h"
#include "screens/Form5.h"
#include "screens/Form7.h"
#include "season/CareerFiles.h"
#include "season/Form4.h"
#include "setup/Form2.h"
#include "store/AppData.h"
#include "startup/Form1.h"
#include "startup/HelpDocument.h"
#include "platform/Windows.h"
#include "store/Career.h"
#include "store/Settings.h"

namespace kestamo {

// When no document was found, the path returned is the first place searched rather than an empty
// string, so callers always get somewhere to point the person to.
QString Form1::helpDocumentPath()
{
    const HelpDocument doc = findHelpDocument();
    return doc.path.isEmpty() ? doc.looked.first() : doc.path;
}

// Made when first opened: most runs never open it, and its font is one the
// first screen does not use.
void Form1::makeHelpView()
{
    // Text9 doubles as the made flag: Command1 is created in the same call, so it is non-null
    // whenever Text9 is, and the other help-view methods test only Text9.
    if (Text9)
        return;
    QFont helpFont(QStringLiteral("DejaVu Sans"));
    helpFont.setPointSizeF(12);
    Text9 = new QPlainTextEdit(area_);
    Text9->setObjectName(QStringLiteral("Text9"));
    Text9->setReadOnly(true);
    Text9->setFont(helpFont);
    // The scroll bar stays even for a short message, so the view's width does not change between
    // documents.
    Text9->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Both controls start hidden; only openHelpView shows them.
    Text9->hide();
    Command1 = new QPushButton(QStringLiteral("Click here to close Help File"), area_);
    Command1->setObjectName(QStringLiteral("Command1"));
    Command1->setFont(helpFont);
    Command1->hide();
    // The button's only job is closing the view; the text stays in Text9 until the next open
    // replaces it.
    connect(Command1, &QPushButton::clicked, this, &Form1::closeHelpView);
}

void Form1::closeHelpView()
{
    // Every command calls this before doing its work, often before the view has ever been made, so
    // a missing view is simply nothing to hide.
    if (!Text9)
        return;
    Text9->hide();
    Command1->hide();
}

bool Form1::helpViewOpen() const
{
    // False both before the view is first made and while it is hidden.
    return Text9 && Text9->isVisible();
}

void Form1::openHelpView()
{
    // Made if needed, then hidden before it is placed and filled, so a second open reloads the
    // document instead of stacking anything.
    makeHelpView();
    closeHelpView();
    // Positions are fixed on each open and converted by px, so the view covers the green below the
    // top band with the close button just under it.
    Text9->setGeometry(px(100), px(1020), px(9250), px(5380));
    Command1->setGeometry(px(110), px(6410), px(9250), px(495));

    // The program's folders are usually not ours to write, so a missing
    // document is reported where it was looked for, not created.
    const HelpDocument found = findHelpDocument();
    QFile doc(found.path);
    QString text;
    // Three outcomes, each ending as text in the view: not found (lists every place searched),
    // found but unreadable (path and QFile's error), or read; an empty path is never handed to
    // QFile::open.
    if (found.path.isEmpty()) {
        qCWarning(lcHelp).noquote() << "no help document in" << found.looked.join(QStringLiteral(", "));
        text = QStringLiteral("The help document could not be found.\n\nKestamo looked for it here:\n%1")
                   .arg(found.looked.join(QLatin1Char('\n')));
    } else if (!doc.open(QIODevice::ReadOnly)) {
        qCWarning(lcHelp).noquote() << "cannot read the help document" << found.path << doc.errorString();
        text = QStringLiteral("The help document could not be read:\n%1\n\n%2").arg(found.path, doc.errorString());
    } else {
        text = QString::fromUtf8(doc.readAll());
        qCInfo(lcHelp).noquote() << "help document loaded from" << found.path;
        // A file holding only whitespace counts as empty and is replaced by a message naming its
        // path.
        if (text.trimmed().isEmpty())
            text = QStringLiteral("The help document is empty:\n%1").arg(found.path);
    }
    Text9->setPlainText(text);
    Text9->show();
    // Raised after showing so the view and its button sit above the green and any panel made
    // since.
    Text9->raise();
    Command1->show();
    Command1->raise();
}

bool Form1::practiceAllowed() const
{
    // A finished match lies on the green until something replaces it;
    // practice does, as a friendly match does.
    return friendlyAllowed();
}

void Form1::updateCommands()
{
    const bool running = green_->running();
    mnuFileNewGame->setEnabled(!running);
    mnuFileLoadGame->setEnabled(!running);
    // New Game and Load Game follow only whether the green is running; every other entry here goes
    // through friendlyAllowed, so a season window or a network match disables them too. Entries
    // not listed keep their state.
    mnuFilePractice->setEnabled(practiceAllowed());
    mnuFileChallenges->setEnabled(practiceAllowed());
    mnuFileFriendly->setEnabled(friendlyAllowed());
    mnuFileNetwork->setEnabled(friendlyAllowed());
    mnuFileInternet->setEnabled(friendlyAllowed());
    mnuHelpLearn->setEnabled(practiceAllowed());
}

void Form1::endPracticeAndReplay()
{
    // Each part is ended only if it has been made; panels made on first use may still be null.
    if (coach_)
        coach_->leave();
    if (practice_)
        practice_->end();
    if (challenges_)
        challenges_->end();
    if (replay_)
        replay_->end();
}

void Form1::startPractice()
{
    closeHelpView();
    if (!practiceAllowed())
        return;
    // Unlike endPracticeAndReplay, practice itself is not ended here, because its own panel is
    // reopened just below.
    if (replay_)
        replay_->end();
    if (challenges_)
        challenges_->end();
    if (coach_)
        coach_->leave();
    showPathsFor(true);
    // Level comes from Game Setup's Lab1, or 1 when that window has not been made yet.
    practicePanel()->open(windows().form2 ? windows().form2->Lab1 : 1);
}

bool Form1::friendlyAllowed() const
{
    const Windows& w = windows();
    const bool seasonWindowUp = w.form4 && w.form4->isVisible();
    // A replay gives way to whatever is started; a network match to nothing.
    return !seasonWindowUp && !networkOn() &&
           (replayOn() || (!green_->running() && !green::matchInProgress(green_->state())));
}

bool Form1::friendlyOn() const
{
    // friendlySerial_ starts at -1 and is set only by playFriendly, so this holds only while the
    // green still reports the serial kept for that friendly match.
    return friendlySerial_ == green_->matchSerial();
}

void Form1::startFriendly()
{
    closeHelpView();
    if (!friendlyAllowed())
        return;
    FriendlyDialog dialog(this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // Choices are saved only when the dialog is accepted, before the match starts.
    FriendlyDialog::save(dialog.choices());
    playFriendly(dialog.choices());
}

void Form1::playFriendly(const friendly::Choices& choices)
{
    const auto opponent = friendly::opponentOf(choices.code);
    // An unknown opponent code starts nothing and shows no message.
    if (!opponent)
        return;
    endPracticeAndReplay();
    showPathsFor(false);
    const Form2* setup = windows().form2;
    // Settings go onto the match state before the draw and prepareMatch, which reads them.
    friendly::applySettings(green_->state(), choices, setup ? setup->Lab1 : 1, setup ? setup->Lab2 : 5);
    green_->setComputerPace(timings::kComputerPaceWithPersonMs);
    const green::MatchStart start = green::drawMatchStart(green_->random());
    green_->prepareMatch(start.rink, start.jackLeft, start.first, start.jackTop, season::kPersonCode, choices.code,
                         choices.format);
    friendly_ = choices;
    // Kept after prepareMatch, so the serial is that of the match just prepared.
    friendlySerial_ = green_->matchSerial();
    // The length is passed explicitly because a string_view need not end in a null character.
    const auto text = [](std::string_view v) { return QString::fromLatin1(v.data(), static_cast<int>(v.size())); };
    green_->dressFigure(1, text(season::kPersonFigure.figure), text(season::kPersonFigure.badge));
    green_->dressFigure(2, text(opponent->figure), text(opponent->grade));
    showAgain();
    // Activation waits for the next event-loop turn, after showAgain has brought the window
    // forward.
    QTimer::singleShot(0, green_, &Green::activateMatch);
}

namespace {
// The record lives in the data folder the game uses, under its lock; when
// the game can keep nothing, neither does the record.
QString recordPath()
{
    return dataFolderBroken() ? QString() : record::matchRecordPath(dataStore().root());
}
}  // namespace

void Form1::matchFinished()
{
    // The serial picks the log and tells the season window which match ended.
    const int serial = green_->matchSerial();
    Form4* form4 = windows().form4;
    std::optional<record::Tag> tag;
    // Friendly matches take a friendly tag; a match the season window awaits takes a two-person
    // tag with two season players, else a tournament tag with both AI codes and the game. Any
    // other match gets no tag and is not recorded.
    if (friendlyOn()) {
        tag = record::friendlyTag(friendly_.code);
    } else if (form4 && form4->awaits(serial)) {
        const green::MatchState& s = green_->state();
        tag = form4->seasonPlayers() == 2
                  ? record::twoPersonTag()
                  : record::tournamentTag(form4->seasonPlayers(), s.AI1, s.AI2, form4->Game);
    }
    if (tag) {
        const QString now = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
        auto row = record::rowOf(green_->state(), *tag, now.toStdString());
        // Kept bowl by bowl when the whole match was followed on the green.
        if (row) {
            // Only matches the green log followed by serial get a log; the row is still recorded
            // without one.
            if (auto log = greenLog_->logOf(serial)) {
                log->settings.side1.name = tag->name1;
                log->settings.side2.name = tag->name2;
                // Two people play with the codes of their places in the draw:
                // kept as people, so the file tells who played.
                if (tag->mode == record::Mode::TwoPerson)
                    log->settings.side1.code = log->settings.side2.code = green::kPersonCode;
                row->log = replay::writeMatchText(*log);
            }
        }
        if (row)
            recordRow(*row);
    }
    // A friendly match returns here after its offer, so the season window is told only of other
    // matches.
    if (friendlyOn()) {
        const auto opponent = friendly::opponentOf(friendly_.code);
        const QString name = opponent ? QString::fromLatin1(opponent->grade.data(),
                                                            static_cast<int>(opponent->grade.size()))
                                      : QString();
        const BoxAnswer again = MessageBox::show(
            this, QStringLiteral(" Friendly Match"),
            QStringLiteral("Play another match against %1?").arg(name), BoxButtons::OkCancel);
        // The green finishes this match's hand-back first.
        if (again == BoxAnswer::Ok)
            QTimer::singleShot(0, this, [this, choices = friendly_] { playFriendly(choices); });
        return;
    }
    if (form4)
        form4->matchCompleted(serial);
}

bool Form1::recordRow(const record::MatchRow& row)
{
    const QString path = recordPath();
    // No data folder: nothing is written, and no box is shown here.
    if (path.isEmpty())
        return false;
    if (!recorder_)
        recorder_ = std::make_unique<record::MatchRecorder>(path, [this](const QString& message) {
            MessageBox::show(this, QStringLiteral(" Match Record"), message);
        });
    return recorder_->record(row);
}

bool Form1::recordHolds(const record::MatchRow& row)
{
    const QString path = recordPath();
    QString problem;
    const record::RecordEntry* entry = record::recordEntry(&problem);
    std::vector<record::MatchRow> rows;
    // Any failure (no folder, module, file or readable rows) answers false, as though the match
    // were not held.
    if (path.isEmpty() || !entry || !QFile::exists(path) || !entry->readAll(path, &rows, &problem))
        return false;
    return std::any_of(rows.begin(), rows.end(), [&row](const record::MatchRow& r) {
        // Only mode, finish time and both names are compared; ids and logs are ignored.
        return r.mode == row.mode && r.finishedAt == row.finishedAt && r.name1 == row.name1 && r.name2 == row.name2;
    });
}

// What the record's windows open on: the module, the file and its rows, or
// why there are none. Null, with a message, when the module cannot be had.
const record::RecordEntry* Form1::readRecord(const QString& title, const QString& what, QString* path,
                                             std::vector<record::MatchRow>* rows, QString* problem)
{
    closeHelpView();
    const record::RecordEntry* entry = record::recordEntry(problem);
    if (!entry) {
        MessageBox::show(this, title, QStringLiteral("%1 cannot be shown: %2.").arg(what, *problem));
        return nullptr;
    }
    *path = recordPath();
    // The entry is still returned with an empty path or a failed read: problem then holds the
    // reason, and the window opens on it with whatever rows were read.
    if (path->isEmpty())
        *problem = QStringLiteral("Kestamo has no data folder it can use, so no matches are kept.");
    else
        entry->readAll(*path, rows, problem);
    return entry;
}

namespace {
QDialog* showRecordWindow(QDialog* window)
{
    // Deleted on close and modal only to the main window; show returns at once, so the caller gets
    // a live window.
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->setWindowModality(Qt::WindowModal);
    window->show();
    return window;
}
}  // namespace

QDialog* Form1::openStatistics()
{
    QString path, problem;
    std::vector<record::MatchRow> rows;
    const record::RecordEntry* entry =
        readRecord(QStringLiteral(" Statistics"), QStringLiteral("The statistics"), &path, &rows, &problem);
    if (!entry)
        return nullptr;
    std::vector<std::string> history;
    withData(this, [&history] { history = store::readHistory(dataStore()); });
    std::vector<record::ChallengeRow> tried;
    // Challenge read errors are ignored, leaving tried empty or partial.
    entry->readChallenges(path, &tried, nullptr);
    return showRecordWindow(entry->newStatistics(std::move(rows), history, problem, record::challengeStars(tried), this));
}

QDialog* Form1::openMatchRecord()
{
    QString path, problem;
    std::vector<record::MatchRow> rows;
    const record::RecordEntry* entry =
        readRecord(QStringLiteral(" Match Record"), QStringLiteral("The match record"), &path, &rows, &problem);
    if (!entry)
        return nullptr;
    record::RecordActions actions;
    // Entry and path are captured by value, as the record window calls these later.
    actions.watch = [this, entry, path](const record::MatchRow& row) {
        // The record knows who played by the match's mode, where a log's
        // codes may only fill its sides.
        const bool watched = row.mode == record::Mode::Watched;
        // Side 1 counts as computer only for a watched match; side 2 also for friendly and career.
        // Example: a Friendly row gives {false, true}, a two-person row {false, false}.
        const bool againstComputer = watched || row.mode == record::Mode::Friendly || row.mode == record::Mode::Career;
        if (const auto log = keptLog(*entry, path, row))
            watchReplay(*log,
                        QStringLiteral("%1 v %2").arg(QString::fromStdString(row.name1),
                                                      QString::fromStdString(row.name2)),
                        std::array{watched, againstComputer});
    };
    actions.exportMatch = [this, entry, path](const record::MatchRow& row) {
        if (const auto log = keptLog(*entry, path, row))
            exportMatch(*log, row);
    };
    return showRecordWindow(entry->newMatchRecord(std::move(rows), problem, std::move(actions), this));
}

std::optional<replay::MatchLog> Form1::keptLog(const record::RecordEntry& entry, const QString& path,
                                               const record::MatchRow& row)
{
    std::string text;
    QString error;
    // The log is fetched by the row's id from the record file.
    if (!entry.readLog(path, row.id, &text, &error)) {
        MessageBox::show(this, QStringLiteral(" Match Record"), error);
        return std::nullopt;
    }
    // A log that was read but cannot be parsed gets its own message, naming the record file and
    // the parser's error.
    replay::MatchFileRead read = replay::readMatchText(text);
    if (!read.log) {
        MessageBox::show(this, QStringLiteral(" Match Record"),
                         QStringLiteral("The match kept in %1 cannot be replayed: %2.")
                             .arg(path, QString::fromStdString(read.error)));
        return std::nullopt;
    }
    return std::move(read.log);
}

void Form1::showPathsFor(bool inPractice)
{
    // Practice and matches keep separate paths preferences.
    const bool on = preferences::showPaths(inPractice);
    // Blocked so setting the check does not emit the entry's toggled signal to its handlers.
    const QSignalBlocker quiet(mnuShowPaths);
    mnuShowPaths->setChecked(on);
    green_->setShowPaths(on);
}

void Form1::gameSetupEntry()
{
    closeHelpView();
    // When the person stays in a network match, Game Setup does not open.
    if (!leaveNetworkMatch())
        return;
    // A game to set up ends practice; the green is empty for it.
    endPracticeAndReplay();
    Form7* form7 = windows().form7;
    bool due = false;
    withData(this, [&] { due = store::hintDue(dataStore(), 2); });
    // Hint 2, when due, is shown before Game Setup; otherwise the hint window only gets View 0 and
    // stays shut.
    form7->View = due ? 2 : 0;
    if (form7->View == 2)
        form7->exec();
    // Both windows are used without null checks, so load must have made them first.
    windows().form2->exec();
    // Its choices may have set up a match or changed the shots to win.
    updateCommands();
}

void Form1::pickScene(int k)
{
    setScene(k);
    closeHelpView();
    // setScene shows the choice; only this menu path saves it.
    withData(this, [k] { store::saveScene(dataStore(), k); });
}

void Form1::history()
{
    closeHelpView();
    // Made on first use and kept in windows() for later calls.
    if (!windows().form5)
        windows().form5 = new Form5(this);
    windows().form5->exec();
}

void Form1::showHint(int view)
{
    // Never over a network match on the green.
    if (networkOn())
        return;
    if (Form7* form7 = windows().form7) {
        form7->View = view;
        form7->exec();
    }
}

int Form1::tournamentRink() const
{
    // 0 while the season window has not been made.
    return windows().form4 ? windows().form4->Rink : 0;
}

void Form1::about()
{
    closeHelpView();
    windows().form7->View = 5;
    windows().form7->exec();
}

void Form1::turnOn()
{
    closeHelpView();
    withData(this, [] { store::turnOnHints(dataStore()); });
    // View 4 when the season window's Into is 2, else 1; turnOnHints is written first.
    windows().form7->View = windows().form4->Into == 2 ? 4 : 1;
    windows().form7->exec();
}

void Form1::quitProcedure()
{
    // Stopped first so the timer does not fire again while boxes below are up.
    Timer5.stop();
    // After the decision to end, further calls do nothing, so the event loop is told to exit once.
    if (ending_)
        return;
    if (!leaveNetworkMatch())
        return;
    const Windows& w = windows();
    // A friendly match leaves the season alone, as a two-person match does.
    if (w.form4 && w.form4->personsMatchOn() && !friendlyOn()) {
        const BoxAnswer answer = MessageBox::show(
            this, QStringLiteral("Quit Game"),
            QStringLiteral("Leaving the game before completing\n"
                           "current round in PlayerOne mode will\n"
                           "Delete all current Season Data!!\n"
                           "\n"
                           "'OK to Delete or 'Cancel to Continue"),
            BoxButtons::OkCancel);
        if (answer != BoxAnswer::Ok)
            return;  // the match goes on
        withData(this, [] { season::cancelRunningSeason(dataStore()); });
    }
    // Set before the exit flag is written and quitting is emitted, so handlers of quitting already
    // see ending() as true.
    ending_ = true;
    withData(this, [] { store::flagAtExit(dataStore()); });
    emit quitting();
    // exit(), not quit(): quit() would ask every window to close, and the close
    // request of this window is what starts the quit procedure.
    QCoreApplication::exit(0);
}

}  // namespace kestamo
