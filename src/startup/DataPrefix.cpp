/*
 * Picks the folder for the player's data from the XDG data home and the home folder. It tries each
 * candidate in turn and keeps the first one that can be created and written. When none works, it
 * returns the first candidate together with the first failure, so the caller can report it and go
 * on.
 */
#include "startup/DataPrefix.h"

#include <fstream>
#include <system_error>
#include <vector>

namespace kestamo {

namespace {

std::filesystem::path withSeparator(std::filesystem::path p)
{
    // Appending an empty element adds a trailing separator, so /home/a/.kestamo becomes
    // /home/a/.kestamo/.
    p /= "";
    return p;
}

// The folder is usable when it exists (or can be made) and a file can be written in it.
std::string tryFolder(const std::filesystem::path& dir)
{
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec)
        return "cannot be created (" + ec.message() + ")";
    if (!std::filesystem::is_directory(dir, ec))
        return "is not a folder";
    const auto probe = dir / ".kestamo-write-test";
    {
        std::ofstream out(probe, std::ios::binary | std::ios::trunc);
        if (!out)
            return "cannot be written";
    }
    // The removal uses the error-code overload, so a probe that cannot be deleted does not reject
    // the folder.
    std::filesystem::remove(probe, ec);
    return {};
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

    // With neither variable set there is nothing to try, so a relative kestamo/ is returned with
    // the reason.
    if (candidates.empty())
        return {std::filesystem::path("kestamo") / "", "no home folder is known (HOME is not set)"};

    std::string firstError;
    for (const auto& dir : candidates) {
        const std::string err = tryFolder(dir);
        if (err.empty())
            return {withSeparator(dir), {}};
        if (firstError.empty())
            firstError = "The folder " + dir.string() + " " + err + ".";
    }
    return {withSeparator(candidates.front()), firstError};
}

}  // namespace kestamo
