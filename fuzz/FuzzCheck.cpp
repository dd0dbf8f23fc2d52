/*
 * Support for fuzz targets: a failed check prints its expectation, detail and the current input's
 * name, then aborts. scratch gives each name one DataStore in a fresh folder, made on first
 * request and kept for the process; the static Folders removes those folders only at a normal
 * exit. putFile and fileBytes write and read whole files at paths the store's full gives, aborting
 * with the errno text on any failure, and splitLines cuts bytes into lines.
 */
#include "FuzzCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

namespace kestamo::fuzz {

namespace fs = std::filesystem;

namespace {

// Reads errno, so it must be called straight after the call that failed.
[[noreturn]] void setupFailed(const std::string& what) {
    std::fprintf(stderr, "fuzz: %s: %s\n", what.c_str(), std::strerror(errno));
    std::abort();
}

// Writes fsync: on a RAM disk that costs nothing, on a real disk it
// would dominate every input that reaches a write.
fs::path scratchBase() {
    std::error_code ec;
    // /dev/shm only when it is a writable directory; otherwise the system temporary directory.
    if (fs::is_directory("/dev/shm", ec) && ::access("/dev/shm", W_OK) == 0) return "/dev/shm";
    return fs::temp_directory_path();
}

struct Folders {
    std::map<std::string, std::unique_ptr<store::DataStore>> stores;
    // Runs at static destruction; after an abort no destructor runs, so the folders of a failing
    // input stay on disk.
    ~Folders() {
        std::error_code ec;
        for (const auto& [name, store] : stores) fs::remove_all(store->root(), ec);
    }
};

Folders& folders() {
    static Folders all;
    return all;
}

std::string& inputName() {
    static std::string name;
    return name;
}

}  // namespace

void setInputName(std::string name) { inputName() = std::move(name); }

void violated(const char* expectation, const std::string& detail, const char* file, int line) {
    std::fprintf(stderr, "fuzz check failed at %s:%d: %s\n  %s\n", file, line, expectation, detail.c_str());
    if (!inputName().empty()) std::fprintf(stderr, "  input: %s\n", inputName().c_str());
    std::abort();
}

store::DataStore& scratch(const std::string& name) {
    // operator[] inserts an empty pointer for a new name, which is what makes the first request
    // create the store.
    auto& slot = folders().stores[name];
    if (!slot) {
        std::string pattern = (scratchBase() / ("kestamo-fuzz-" + name + "-XXXXXX")).string();
        // mkdtemp replaces the XXXXXX in place, so pattern then holds the folder's real path.
        if (!::mkdtemp(pattern.data())) setupFailed("cannot make " + pattern);
        slot = std::make_unique<store::DataStore>(pattern);
        slot->createFolder();
    }
    return *slot;
}

void putFile(store::DataStore& store, const std::string& rel, std::string_view bytes) {
    const fs::path path = store.full(rel);
    // The readers lock what they read; the folder still lets us replace it.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) setupFailed("cannot remove " + path.string());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0444);
    if (fd < 0) setupFailed("cannot create " + path.string());
    // write may take fewer bytes than given; the rest is written again, EINTR retries, and zero or
    // an error aborts.
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) setupFailed("cannot write " + path.string());
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    ::close(fd);
}

std::string fileBytes(store::DataStore& store, const std::string& rel) {
    const fs::path path = store.full(rel);
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) setupFailed("cannot open " + path.string());
    std::string bytes;
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) setupFailed("cannot read " + path.string());
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return bytes;
}

std::vector<std::string> splitLines(std::string_view bytes) {
    std::vector<std::string> lines;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        std::string_view line = bytes.substr(0, lf);
        // A CR before the LF is dropped and a last line without LF is kept; "a\n\nb" gives "a", ""
        // and "b", while empty input gives no lines.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.emplace_back(line);
        bytes.remove_prefix(lf == std::string_view::npos ? bytes.size() : lf + 1);
    }
    return lines;
}

}  // namespace kestamo::fuzz
