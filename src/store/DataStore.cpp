#include "store/DataStore.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <utility>

namespace kestamo::store {

namespace fs = std::filesystem;

namespace {

constexpr fs::perms kLocked = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
constexpr fs::perms kUnlocked = kLocked | fs::perms::owner_write;

// Built by appending: GCC 12 warns falsely on "literal" + std::string.
std::string quoted(const fs::path& path) {
    std::string text(1, '"');
    text.append(path.string());
    text.push_back('"');
    return text;
}

using Op = StoreError::Op;

// Callers pass errno as saved right after the failing call: any later
// library call (a stat, a close) may overwrite it with an unrelated reason.
[[noreturn]] void fail(const std::string& what, const fs::path& path, int err, Op op = Op::Write) {
    throw StoreError(what + " " + quoted(path) + ": " + std::strerror(err), op);
}

[[noreturn]] void fail(const std::string& what, const fs::path& path, const std::error_code& ec,
                       Op op = Op::Write) {
    throw StoreError(what + " " + quoted(path) + ": " + ec.message(), op);
}

bool isRegular(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

void setPerms(const fs::path& path, fs::perms perms) {
    if (!isRegular(path)) return;
    std::error_code ec;
    fs::permissions(path, perms, fs::perm_options::replace, ec);
    if (ec) fail("Cannot change the access rights of", path, ec);
}

}  // namespace

std::optional<long long> asNumber(std::string_view line) {
    auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!line.empty() && blank(line.front())) line.remove_prefix(1);
    while (!line.empty() && blank(line.back())) line.remove_suffix(1);
    bool negative = false;
    if (!line.empty() && (line.front() == '+' || line.front() == '-')) {
        negative = line.front() == '-';
        line.remove_prefix(1);
    }
    if (line.empty() || line.size() > 18) return std::nullopt;
    long long value = 0;
    for (char c : line) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return negative ? -value : value;
}

DataStore::DataStore(fs::path root) : root_(std::move(root)) {}

// Without a root a relative name would land in the working folder.
fs::path DataStore::full(const std::string& rel) const {
    if (!hasFolder()) {
        throw StoreError(std::string("Cannot use ") + quoted(fs::path(rel)) + ": no data folder has been chosen yet");
    }
    return root_ / fs::path(rel);
}

bool DataStore::exists(const std::string& rel) const {
    if (!hasFolder()) return false;
    std::error_code ec;
    return fs::exists(full(rel), ec);
}

void DataStore::before(DiskCall::Kind kind, const std::string& rel) const {
    if (beforeDiskCall_) beforeDiskCall_(DiskCall{kind, rel, operation_});
}

void DataStore::unlock(const std::string& rel) {
    before(DiskCall::Kind::Chmod, rel);
    setPerms(full(rel), kUnlocked);
}

void DataStore::lock(const std::string& rel) {
    before(DiskCall::Kind::Chmod, rel);
    setPerms(full(rel), kLocked);
}

std::string DataStore::readBytes(const std::string& rel) {
    if (!hasFolder()) {
        throw StoreError(std::string("Cannot read ") + quoted(fs::path(rel)) + ": no data folder has been chosen yet", Op::Read);
    }
    const fs::path path = full(rel);
    std::error_code ec;
    const auto status = fs::status(path, ec);
    if (!fs::exists(status)) {
        fail("Cannot read", path, std::make_error_code(std::errc::no_such_file_or_directory), Op::Read);
    }
    if (fs::is_directory(status)) fail("Cannot read", path, std::make_error_code(std::errc::is_a_directory), Op::Read);

    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) fail("Cannot open", path, errno, Op::Read);
    // Reading worked; a file we may read but not re-protect is no reason to fail.
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & 07777) != 0444) {
        before(DiskCall::Kind::Chmod, rel);
        (void)::fchmod(fd, 0444);
    }
    std::string text;
    char buffer[4096];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int err = errno;
            ::close(fd);
            fail("Cannot read", path, err, Op::Read);
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return text;
}

std::vector<std::string> DataStore::read(const std::string& rel) {
    const std::string text = readBytes(rel);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last) end = text.size();
        std::size_t stop = end;
        if (stop > start && text[stop - 1] == '\r') --stop;
        lines.emplace_back(text, start, stop - start);
        start = last ? text.size() : end + 1;
    }
    return lines;
}

// A rename only becomes durable once the folder itself is synced; until
// then a power cut may bring the old file back, so a failure here is a
// failed save like any other.
void DataStore::syncFolderOf(const std::string& rel) const {
    const std::string folder = fs::path(rel).parent_path().string();
    const fs::path path = full(folder);
    int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) fail("Cannot open the folder to save", path, errno);
    before(DiskCall::Kind::Fsync, folder);
    int err = failing_ ? failing_(DiskCall{DiskCall::Kind::Fsync, folder, operation_}) : 0;
    if (err == 0 && ::fsync(fd) != 0) err = errno;
    ::close(fd);
    if (err != 0) fail("Cannot save the changes in the folder", path, err);
}

void DataStore::removeTemporary(const std::string& tempRel) const {
    const fs::path temp = full(tempRel);
    if (!isRegular(temp)) return;
    before(DiskCall::Kind::Unlink, tempRel);
    ::unlink(temp.c_str());
}

void DataStore::replaceWith(const std::string& rel, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }
    replaceWithBytes(rel, text);
}

void DataStore::replaceWithBytes(const std::string& rel, const std::string& text) {
    const fs::path path = full(rel);
    ++operation_;
    const std::string tempRel = rel + "0";
    const fs::path temp = full(tempRel);

    // A leftover temporary may be locked, and must not lend its bytes anyway.
    removeTemporary(tempRel);
    before(DiskCall::Kind::Create, tempRel);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) fail("Cannot create", temp, errno);
    const auto abandon = [&](const char* what, int err) {
        ::close(fd);
        removeTemporary(tempRel);
        fail(what, temp, err);
    };

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        before(DiskCall::Kind::Write, tempRel);
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            abandon("Cannot write", errno);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    before(DiskCall::Kind::Fsync, tempRel);
    if (::fsync(fd) != 0) abandon("Cannot write", errno);
    // Locked before it takes the file's name, so no moment shows a writable file.
    before(DiskCall::Kind::Chmod, tempRel);
    if (::fchmod(fd, 0444) != 0) abandon("Cannot change the access rights of", errno);
    if (::close(fd) != 0) {
        const int err = errno;
        removeTemporary(tempRel);
        fail("Cannot write", temp, err);
    }

    // Deliberately outside any clean-up: a throw here must look like a crash.
    if (afterTemporary_) afterTemporary_(rel);

    // rename() replaces the old file in one step, so there is never a moment
    // without it, and a read-only target does not stop it on Linux.
    before(DiskCall::Kind::Rename, rel);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int err = errno;
        removeTemporary(tempRel);
        fail("Cannot replace", path, err);
    }
    syncFolderOf(rel);
}

void DataStore::rewrite(const std::string& rel, const std::vector<std::string>& lines) { replaceWith(rel, lines); }

void DataStore::replaceCopyThrough(
    const std::string& rel,
    const std::function<std::vector<std::string>(const std::vector<std::string>&)>& transform) {
    std::vector<std::string> oldLines;
    try {
        oldLines = read(rel);
    } catch (const StoreError& e) {
        // Here a failed read means the change itself was not saved.
        throw StoreError(e.what(), Op::Write);
    }
    replaceWith(rel, transform(oldLines));
}

// Linux deletes a read-only file as readily, and unlocking first would leave
// a writable file behind a crash between the two.
void DataStore::remove(const std::string& rel) {
    const fs::path path = full(rel);
    ++operation_;
    if (!exists(rel)) return;
    before(DiskCall::Kind::Unlink, rel);
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) fail("Cannot delete", path, ec);
    syncFolderOf(rel);
}

void DataStore::removeTemporaries() {
    if (!hasFolder()) return;
    ++operation_;
    for (const char* rel : {kFlag, kPosition, kSeason, kHistory, kSettings, kHints, kMarker}) {
        const std::string tempRel = std::string(rel) + "0";
        if (!isRegular(full(tempRel))) continue;
        before(DiskCall::Kind::Unlink, tempRel);
        std::error_code ec;
        fs::remove(full(tempRel), ec);
        if (ec) fail("Cannot delete", full(tempRel), ec);
    }
}

void DataStore::copyOver(const std::string& from, const std::string& to) {
    std::string bytes;
    try {
        bytes = readBytes(from);
    } catch (const StoreError& e) {
        throw StoreError(e.what(), Op::Write);
    }
    replaceWithBytes(to, bytes);
}

void DataStore::renameOver(const std::string& from, const std::string& to) {
    const fs::path source = full(from);
    const fs::path target = full(to);
    ++operation_;
    before(DiskCall::Kind::Rename, from);
    if (::rename(source.c_str(), target.c_str()) != 0) fail("Cannot rename", source, errno);
    syncFolderOf(to);
}

void DataStore::createFolder() {
    const fs::path folder = full(kDataFolder);
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec)) {
        fail("Cannot create the folder", folder, ec ? ec : std::make_error_code(std::errc::file_exists));
    }
}

}  // namespace kestamo::store
