#pragma once
// The data folder of this run, chosen once at start-up.
#include <QString>
#include <filesystem>

#include "store/DataStore.h"

class QWidget;

namespace kestamo {

// Asserts in a debug build when no folder has been set; in a release build
// every operation then fails with a clear reason and nothing is written.
store::DataStore& dataStore();
void setDataFolder(const std::filesystem::path& folder);
// Back to the state before start-up chose a folder (tests).
void forgetDataFolder();

// Runs a data-file step; a file that cannot be written is reported in one
// clear box instead of escaping the event handler. False when it failed.
template <typename Step>
bool withData(QWidget* owner, Step&& step);

void reportDataError(QWidget* owner, const store::StoreError& error);

// Once the player has been told the data folder cannot be used, later
// failures of the same cause are not reported again.
void setDataFolderBroken(bool broken);
bool dataFolderBroken();

// The lock file "kest.lock" in the chosen folder, held until the program
// ends, so that a second copy never works on the same files. A lock whose
// owner is known to be gone, or that cannot be read and is no longer being
// written, is taken over. A folder where no lock can be made is left to the
// usual reports of failed writes.
struct FolderLock {
    enum class State {
        Held,       // this run holds the folder (or has none to hold)
        Running,    // a running copy on this computer holds it
        OtherHost,  // a copy on another computer wrote it: alive or not, only the player knows
    };
    State state = State::Held;
    QString file;
    qint64 pid = 0;
    QString host;
};
FolderLock holdDataFolder();
// Takes over a lock another computer wrote, once the player has said that
// copy is closed. False when a copy still holds it.
bool takeOverDataFolder();
void releaseDataFolder();

template <typename Step>
bool withData(QWidget* owner, Step&& step)
{
    try {
        step();
        return true;
    } catch (const store::StoreError& e) {
        reportDataError(owner, e);
        return false;
    }
}

}  // namespace kestamo
