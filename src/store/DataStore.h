#pragma once
// The data folder and the small line files kept in it. Every file is
// read-only (0444) between operations; names are relative to the root
// folder and use '/' ("Data/data004").
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kestamo::store {

inline constexpr const char* kDataFolder = "Data";
inline constexpr const char* kFlag = "Data/data000";
inline constexpr const char* kPosition = "Data/data001";
inline constexpr const char* kSeason = "Data/data002";
inline constexpr const char* kHistory = "Data/data003";
inline constexpr const char* kSettings = "Data/data004";
inline constexpr const char* kHints = "Data/data005";
inline constexpr const char* kMarker = "kest.txt";

// A file that could not be created, read, written or renamed. The message
// names the file, the operation and the reason, ready for one message box;
// reading() tells a failed read (nothing was lost) from a failed write.
class StoreError : public std::runtime_error {
public:
    enum class Op { Read, Write };
    explicit StoreError(const std::string& what, Op op = Op::Write)
        : std::runtime_error(what), op_(op) {}
    bool reading() const { return op_ == Op::Read; }

private:
    Op op_;
};

// A line read as a whole number: optional blanks around an optional sign and
// digits. Anything else ("End", "", "3a") is not a number and so compares
// unequal to every number.
std::optional<long long> asNumber(std::string_view line);

// A call about to change the disk, as the store's fault point sees it.
struct DiskCall {
    enum class Kind { Create, Write, Fsync, Chmod, Rename, Unlink };  // Create: open that creates or empties
    Kind kind;
    std::string file;             // relative name: a file, its temporary, or a folder ("Data", "")
    std::uint64_t operation = 0;  // which changing operation of this store makes it, counted from 1
};

class DataStore {
public:
    // An empty root stands for "no data folder chosen yet": every operation
    // then fails and nothing is written anywhere.
    explicit DataStore(std::filesystem::path root);

    bool hasFolder() const { return !root_.empty(); }

    const std::filesystem::path& root() const { return root_; }
    std::filesystem::path full(const std::string& rel) const;

    // True for a file or a folder of that name.
    bool exists(const std::string& rel) const;

    // Write bits on (0644) / off (0444). A missing file is left alone.
    void unlock(const std::string& rel);
    void lock(const std::string& rel);

    // All lines without their terminators (CR LF or LF). Throws when the
    // file cannot be opened; leaves it locked.
    std::vector<std::string> read(const std::string& rel);

    // Every write goes through the temporary (name + "0"): written, synced
    // and locked first, then renamed over the file, so a crash at any moment
    // leaves the old file or the new one, whole and locked. The rename is
    // made durable by syncing the folder.
    void rewrite(const std::string& rel, const std::vector<std::string>& lines);

    // The same, with the new lines made from the old ones. The file must exist.
    void replaceCopyThrough(
        const std::string& rel,
        const std::function<std::vector<std::string>(const std::vector<std::string>& oldLines)>&
            transform);

    // Delete; a missing file is not an error.
    void remove(const std::string& rel);

    // A copy of the file's bytes as they are under another name, made as
    // every write is; the original is left alone.
    void copyOver(const std::string& from, const std::string& to);

    // Moves a file to another name in one step, replacing what was there.
    void renameOver(const std::string& from, const std::string& to);

    // Deletes the temporaries an interrupted write left behind. The file each
    // would have replaced is still whole, so it is the one that counts.
    void removeTemporaries();

    // Creates the root folder and its Data folder when missing.
    void createFolder();

    // Test seam: called with the relative name after a replace has written
    // and synced its temporary and before the rename. Throwing from it
    // stands for a crash at that moment: the temporary stays behind.
    void setAfterTemporaryWritten(std::function<void(const std::string& rel)> hook) {
        afterTemporary_ = std::move(hook);
    }

    // Test seam: called before every call that changes the disk. Raising a
    // signal from it stands for a crash at exactly that point.
    void setBeforeDiskCall(std::function<void(const DiskCall&)> hook) { beforeDiskCall_ = std::move(hook); }

    // Test seam: a non-zero errno returned for a folder's sync makes it fail
    // with that reason, as a full or failing disk would.
    void setFailingDiskCall(std::function<int(const DiskCall&)> hook) { failing_ = std::move(hook); }

private:
    std::string readBytes(const std::string& rel);
    void replaceWith(const std::string& rel, const std::vector<std::string>& lines);
    void replaceWithBytes(const std::string& rel, const std::string& text);
    void before(DiskCall::Kind kind, const std::string& rel) const;
    void syncFolderOf(const std::string& rel) const;
    void removeTemporary(const std::string& tempRel) const;

    std::filesystem::path root_;
    std::function<void(const std::string&)> afterTemporary_;
    std::function<void(const DiskCall&)> beforeDiskCall_;
    std::function<int(const DiskCall&)> failing_;
    std::uint64_t operation_ = 0;
};

}  // namespace kestamo::store
