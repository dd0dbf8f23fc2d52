#include "store/DataPrefix.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>
#include <vector>

namespace kestamo {

namespace {

std::filesystem::path withSeparator(std::filesystem::path p)
{
    p /= "";
    return p;
}

// Asked of the kernel, which weighs the mode, the access lists and a
// read-only mount as a write would, without making and removing a file on
// every start.
std::string canWriteIn(const std::filesystem::path& dir)
{
    if (::faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0)
        return std::strerror(errno);
    return {};
}

// The folder is usable when it exists (or can be made) and its data files can
// be written. A career already there lives in Data/, which is what has to be
// writable: the folder above it may well be read-only.
std::string tryFolder(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return "cannot be created (" + ec.message() + ")";
    if (!std::filesystem::is_directory(dir, ec))
        return "is not a folder";
    const auto data = dir / "Data";
    const bool haveData = std::filesystem::is_directory(data, ec);
    const std::string err = canWriteIn(haveData ? data : dir);
    if (err.empty())
        return {};
    return haveData ? "has a Data folder that cannot be written (" + err + ")"
                    : "cannot be written (" + err + ")";
}

}  // namespace

DataPrefix chooseDataPrefix(const char* xdgDataHome, const char* home)
{
    std::vector<std::filesystem::path> candidates;
    const std::string xdg = xdgDataHome ? xdgDataHome : "";
    const std::string homeDir = home ? home : "";
    // Only an absolute XDG_DATA_HOME counts; a relative one is to be ignored.
    if (!xdg.empty() && std::filesystem::path(xdg).is_absolute())
        candidates.push_back(std::filesystem::path(xdg) / "kestamo");
    else if (!homeDir.empty())
        candidates.push_back(std::filesystem::path(homeDir) / ".local" / "share" / "kestamo");
    if (!homeDir.empty())
        candidates.push_back(std::filesystem::path(homeDir) / ".kestamo");

    if (candidates.empty())
        // No folder at all rather than one relative to wherever the program was started.
        return {{}, "no home folder is known (HOME is not set)", {}};

    std::string firstError;
    for (const auto& dir : candidates) {
        const std::string err = tryFolder(dir);
        if (err.empty()) {
            DataPrefix chosen{withSeparator(dir), {}, {}};
            // Moving elsewhere hides whatever the first folder holds, so say so.
            if (!firstError.empty())
                chosen.moved = firstError + " Kestamo keeps your games and settings in " + dir.string() + " instead.";
            return chosen;
        }
        if (firstError.empty())
            firstError = "The folder " + dir.string() + " " + err + ".";
    }
    return {withSeparator(candidates.front()), firstError, {}};
}

}  // namespace kestamo
