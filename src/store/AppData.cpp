#include "store/AppData.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSysInfo>
#include <QThread>
#include <QString>
#include <cassert>
#include <cstdlib>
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

namespace {

// Qt writes a lock in one go right after making it; one still unreadable
// after this long was left by a copy killed in between.
constexpr qint64 kUnreadableLockAgeMs = 3000;
constexpr int kLockPollMs = 100;

QString lockPath()
{
    return QString::fromStdString((current()->root() / "kest.lock").string());
}

// Something that is not a lock file sits where the lock goes: a folder is
// moved aside, not deleted, as it may hold someone's files.
bool moveAsideFolder(const QString& path)
{
    if (QDir().rmdir(path))
        return true;
    for (int n = 1; n < 100; ++n) {
        const QString aside = QStringLiteral("%1.moved-%2").arg(path).arg(n);
        if (!QFileInfo::exists(aside))
            return QDir().rename(path, aside);
    }
    return false;
}

// As Qt judges it: the machine's id, where the lock holds one, outweighs a
// host name that may since have changed.
bool writtenHere(const QString& path, const QString& host)
{
    QFile file(path);
    QByteArray hostId;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        for (int line = 0; line < 4; ++line)
            hostId = file.readLine();
        hostId.chop(1);
    }
    const QByteArray ourId = QSysInfo::machineUniqueId();
    if (!hostId.isEmpty() && !ourId.isEmpty())
        return hostId == ourId;
    return host.isEmpty() || host == QSysInfo::machineHostName();
}

FolderLock tryHold(bool takeOverOtherHost)
{
    const QString path = lockPath();
    auto lock = std::make_unique<QLockFile>(path);
    // Held for the whole run, so its age alone never makes it stale; what
    // Qt cannot judge is judged below.
    lock->setStaleLockTime(0);
    QElapsedTimer waited;
    waited.start();
    // Bounded: each pass either holds, gives up, or waits out a fresh
    // unreadable lock, which ends after kUnreadableLockAgeMs.
    for (int pass = 0; pass < 1000; ++pass) {
        if (lock->tryLock(0)) {
            held() = std::move(lock);
            return {};
        }
        if (lock->error() != QLockFile::LockFailedError)
            return {};
        const QFileInfo info(path);
        if (info.isDir()) {
            if (!moveAsideFolder(path))
                return {};
            continue;
        }
        qint64 pid = 0;
        QString host;
        QString app;
        if (lock->getLockInfo(&pid, &host, &app)) {
            const bool here = writtenHere(path, host);
            // A lock naming this very process was left by an earlier run
            // whose number it now has (after a restart, say).
            const bool mine = here && pid == QCoreApplication::applicationPid();
            if (mine || (!here && takeOverOtherHost)) {
                lock->removeStaleLockFile();
                takeOverOtherHost = false;
                continue;
            }
            // Qt takes over a lock of this computer whose process is gone,
            // so one still here belongs to a running copy.
            return {here ? FolderLock::State::Running : FolderLock::State::OtherHost, path, pid, host};
        }
        const qint64 age = std::abs(info.lastModified().msecsTo(QDateTime::currentDateTime()));
        if (age >= kUnreadableLockAgeMs || waited.elapsed() >= kUnreadableLockAgeMs) {
            lock->removeStaleLockFile();
            continue;
        }
        QThread::msleep(kLockPollMs);
    }
    return {FolderLock::State::Running, path, 0, {}};
}

}  // namespace

FolderLock holdDataFolder()
{
    releaseDataFolder();
    if (!current() || !current()->hasFolder())
        return {};
    return tryHold(false);
}

bool takeOverDataFolder()
{
    releaseDataFolder();
    if (!current() || !current()->hasFolder())
        return true;
    return tryHold(true).state == FolderLock::State::Held;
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
