#include "store/DataStore.h"

#include <fcntl.h>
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

void removeTemporary(const fs::path& temp) {
    std::error_code ignored;
    if (isRegular(temp)) fs::remove(temp, ignored);
}

// A rename only becomes durable once the folder itself is synced.
void syncFolder(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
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

void DataStore::unlock(const std::string& rel) { setPerms(full(rel), kUnlocked); }

void DataStore::lock(const std::string& rel) { setPerms(full(rel), kLocked); }

std::vector<std::string> DataStore::read(const std::string& rel) {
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

    // Reading worked; a file we may read but not re-protect is no reason to fail.
    std::error_code ignored;
    if (isRegular(path)) fs::permissions(path, kLocked, fs::perm_options::replace, ignored);
    return lines;
}

void DataStore::writeFile(const fs::path& path, const std::vector<std::string>& lines) {
    std::string text;
    for (const auto& line : lines) {
        text += line;
        text += "\r\n";
    }

    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    int err = fd < 0 ? errno : 0;
    if (err == EACCES && isRegular(path)) {
        // A locked file left from before: open it up and try once more.
        std::error_code ec;
        fs::permissions(path, kUnlocked, fs::perm_options::replace, ec);
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        err = fd < 0 ? errno : 0;
    }
    if (fd < 0) fail("Cannot create", path, err);

    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            err = errno;
            ::close(fd);
            fail("Cannot write", path, err);
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
    if (::fsync(fd) != 0) {
        err = errno;
        ::close(fd);
        fail("Cannot write", path, err);
    }
    if (::close(fd) != 0) fail("Cannot write", path, errno);
}

void DataStore::rewrite(const std::string& rel, const std::vector<std::string>& lines) {
    const fs::path path = full(rel);
    writeFile(path, lines);
    lock(rel);
}

void DataStore::replaceFresh(const std::string& rel, const std::vector<std::string>& lines) {
    const fs::path path = full(rel);
    const fs::path temp = full(rel + "0");
    try {
        writeFile(temp, lines);
    } catch (...) {
        removeTemporary(temp);
        throw;
    }

    // Deliberately outside any clean-up: a throw here must look like a crash.
    if (afterTemporary_) afterTemporary_(rel);

    // rename() replaces the old file in one step, so there is never a moment
    // without it, and a read-only target does not stop it on Linux.
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        int err = errno;
        removeTemporary(temp);
        fail("Cannot replace", path, err);
    }
    syncFolder(path.parent_path());
    lock(rel);
}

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
    replaceFresh(rel, transform(oldLines));
}

void DataStore::remove(const std::string& rel) {
    const fs::path path = full(rel);
    if (!exists(rel)) return;
    unlock(rel);
    std::error_code ec;
    fs::remove(path, ec);
    if (ec) fail("Cannot delete", path, ec);
}

void DataStore::renameOver(const std::string& from, const std::string& to) {
    const fs::path source = full(from);
    const fs::path target = full(to);
    if (::rename(source.c_str(), target.c_str()) != 0) fail("Cannot rename", source, errno);
    syncFolder(target.parent_path());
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
