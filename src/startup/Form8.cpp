/*
 * Runs the hidden start-up window's sequence. It chooses the data folder from XDG_DATA_HOME and
 * HOME, then holds that folder's lock against other copies of the game. After that it clears
 * leftover temporaries, marks the first run, gives screen advice while there is no data folder
 * yet, and hands over to the main window. The lock comes before any data is read or written, and
 * temporaries go before anything reads data files. Every step after the choice reads the global
 * data-folder-broken flag and skips its data work when the flag is set; markFirstRun also sets the
 * flag when the data work fails.
 */
#include "startup/Form8.h"

#include <QAction>
#include <QTimer>
#include <cstdlib>

#include "platform/MessageBox.h"
#include "platform/Screen.h"
#include "store/AppData.h"
#include "store/DataPrefix.h"
#include "startup/Form1.h"
#include "startup/ScreenAdvice.h"
#include "platform/StartTrace.h"
#include "platform/Windows.h"
#include "store/Settings.h"

namespace kestamo {

// Never shown. It registers itself in the shared window table so that other code can reach it.
Form8::Form8(QWidget* parent) : QWidget(parent)
{
    setVisible(false);
    windows().form8 = this;
}

bool Form8::dataFolderBroken() const
{
    return kestamo::dataFolderBroken();
}

void Form8::chooseFolder(const char* xdgDataHome, const char* home)
{
    // MyFile2 takes the folder even when choosing it failed, so the lock messages can name it.
    // setDataFolder clears the broken flag, so the flag is set only after that call.
    const DataPrefix prefix = chooseDataPrefix(xdgDataHome, home);
    MyFile2 = QString::fromStdString(prefix.folder.string());
    setDataFolder(prefix.folder);
    if (!prefix.error.empty()) {
        setDataFolderBroken(true);
        MessageBox::show(nullptr, QStringLiteral("Kestamo data folder"),
                         QStringLiteral("Kestamo cannot keep your games and settings:\n%1\n\n"
                                        "You can still play, but nothing will be saved.")
                             .arg(QString::fromStdString(prefix.error)));
    } else if (!prefix.moved.empty()) {
        MessageBox::show(nullptr, QStringLiteral("Kestamo data folder"),
                         QStringLiteral("%1\n\nGames and settings kept in the first folder are not shown "
                                        "while it cannot be written.")
                             .arg(QString::fromStdString(prefix.moved)));
    }
}

// True means start-up may go on. A broken folder has nothing to lock, so play goes on unsaved. A
// lock held on another computer is offered for takeover. A refused takeover returns false at once;
// a takeover that fails falls through to the in-use message, as a copy running here does.
bool Form8::holdFolder()
{
    if (dataFolderBroken())
        return true;
    const FolderLock lock = holdDataFolder();
    if (lock.state == FolderLock::State::Held)
        return true;
    if (lock.state == FolderLock::State::OtherHost) {
        const BoxAnswer answer = MessageBox::show(
            nullptr, QStringLiteral("Kestamo data folder"),
            QStringLiteral("The data folder %1 is marked as in use by Kestamo (process %2) on the computer "
                           "\"%3\".\nThe mark is the file %4.\n\n"
                           "If Kestamo is closed on that computer, choose OK and this one takes the folder over. "
                           "Otherwise choose Cancel: this one closes without changing anything.")
                .arg(MyFile2)
                .arg(lock.pid)
                .arg(lock.host, lock.file),
            BoxButtons::OkCancel);
        if (answer != BoxAnswer::Ok)
            return false;
        if (takeOverDataFolder())
            return true;
    }
    MessageBox::show(nullptr, QStringLiteral("Kestamo data folder"),
                     QStringLiteral("The data folder %1 is in use by another Kestamo.\n\n"
                                    "Play on in that one; this one closes without changing anything.")
                         .arg(MyFile2));
    return false;
}

// Before anything reads the data files, so a crash's leftovers are never taken for data.
void Form8::removeTemporaries()
{
    if (dataFolderBroken())
        return;
    withData(nullptr, [] { dataStore().removeTemporaries(); });
}

void Form8::markFirstRun()
{
    if (dataFolderBroken())
        return;
    // firstRun is set inside the data access, and settings are upgraded only on a first run. If
    // withData reports failure, the folder is treated as broken for the rest of the run.
    if (!withData(nullptr, [this] {
            firstRun = store::markFirstRun(dataStore());
            if (firstRun)
                store::upgradeSettings(dataStore());
        }))
        setDataFolderBroken(true);
}

void Form8::screenAdviceIfNoData()
{
    if (dataStore().exists(store::kDataFolder))
        return;
    const QSize size = primaryScreenSize();
    const ScreenAdvice advice = screenAdvice(size.width(), size.height());
    QStringList lines;
    for (const auto& l : advice.lines)
        lines << QString::fromStdString(l);
    MessageBox::show(nullptr, QString::fromStdString(advice.title), lines.join(QLatin1Char('\n')));
}

bool Form8::load()
{
    // Either variable may be unset; the null pointer is passed on for chooseDataPrefix to handle.
    chooseFolder(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!holdFolder())
        return false;
    startTrace("data folder chosen and held");
    removeTemporaries();
    markFirstRun();
    screenAdviceIfNoData();
    startTrace("data folder checked");
    hide();
    auto* form1 = new Form1();
    startTrace("main window made");
    // Queued, so it runs once the load's own boxes let events through.
    if (openGuide)
        QTimer::singleShot(0, form1, [form1] { form1->mnuHelpContents->trigger(); });
    form1->load();
    // Offered only after the main window has loaded, so it opens over a ready window.
    if (firstRun)
        form1->offerLearning();
    return true;
}

}  // namespace kestamo
