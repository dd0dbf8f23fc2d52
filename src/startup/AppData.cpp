/*
 * Keeps the process-wide data store, the lock on its folder and a broken flag in function-local
 * statics. Each is created on first use. Start-up sets or forgets the folder, which also clears
 * the flag, and then holds the lock. Errors are shown to the player unless the folder is marked
 * broken.
 */
#include "startup/AppData.h"

#include <QLockFile>
#include <QString>
#include <cassert>
#include <memory>

#include "platform/MessageBox.h"

namespace kestamo {

namespace {
std::unique_ptr<store::DataStore>& current()
{
    static std::unique_ptr<store::DataStore> s;
    return s;
}

std::unique_ptr<QLockFile>& held()
{
    static std::unique_ptr<QLockFile> lock;
    return lock;
}

bool& broken()
{
    static bool b = false;
    return b;
}
}  // namespace

store::DataStore& dataStore()
{
    // Reaching here before start-up chose the folder is a fault in the caller.
    assert(current() && "dataStore() used before the data folder was chosen");
    if (!current())
        current() = std::make_unique<store::DataStore>(std::filesystem::path());
    return *current();
}

void forgetDataFolder()
{
    current().reset();
    broken() = false;
}

void setDataFolder(const std::filesystem::path& folder)
{
    current() = std::make_unique<store::DataStore>(folder);
    broken() = false;
}

void setDataFolderBroken(bool b)
{
    broken() = b;
}

bool dataFolderBroken()
{
    return broken();
}

bool holdDataFolder()
{
    // Any earlier lock is dropped first, so after a change of folder only the new folder stays
    // locked.
    releaseDataFolder();
    if (!current() || !current()->hasFolder())
        return true;
    auto lock = std::make_unique<QLockFile>(QString::fromStdString((current()->root() / "kest.lock").string()));
    // Held for the whole run: only a dead owner makes it stale, never its age.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        held() = std::move(lock);
        return true;
    }
    // Only LockFailedError, where another process holds the lock, gives false. Any other failure
    // still lets the run go on.
    return lock->error() != QLockFile::LockFailedError;
}

void releaseDataFolder()
{
    held().reset();
}

void reportDataError(QWidget* owner, const store::StoreError& error)
{
    if (broken())
        return;
    const QString text = error.reading()
        ? QStringLiteral("Kestamo could not read one of its files:\n%1\n\n"
                         "The game goes on without what that file holds; the file is left as it is.")
        : QStringLiteral("Kestamo could not keep its data:\n%1\n\n"
                         "The game goes on, but this change was not saved.");
    MessageBox::show(owner, QStringLiteral("Kestamo data"), text.arg(QString::fromLocal8Bit(error.what())));
}

}  // namespace kestamo
