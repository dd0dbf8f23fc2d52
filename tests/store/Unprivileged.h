#pragma once
// Root writes into read-only folders, so a test of what a player meets there
// runs its check in a child process as the unprivileged user "nobody".
#include <grp.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>

namespace kestamo::testing {

inline constexpr uid_t kNobody = 65534;

struct Unprivileged {
    bool ran = false;
    std::string result;  // what the check returned
    std::string why;     // when it did not run
};

// Hands `tree` to the unprivileged user (so it can be made read-only for
// them), then runs `check` as that user and returns its text. Without root
// the check runs here: the permissions already apply.
inline Unprivileged runUnprivileged(const std::filesystem::path& tree,
                                    const std::function<std::string()>& check) {
    if (::geteuid() != 0) return {true, check(), {}};

    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(tree, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        if (::lchown(it->path().c_str(), kNobody, kNobody) != 0) return {false, {}, "cannot chown the test folder"};
    }
    if (ec || ::lchown(tree.c_str(), kNobody, kNobody) != 0) return {false, {}, "cannot chown the test folder"};

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {false, {}, "no pipe"};
    const pid_t pid = ::fork();
    if (pid < 0) return {false, {}, "cannot fork"};
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string out;
        int code = 0;
        if (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0) {
            out = std::string("cannot become uid 65534: ") + std::strerror(errno);
            code = 3;
        } else {
            out = check();
        }
        const char* p = out.data();
        std::size_t left = out.size();
        while (left > 0) {
            const ssize_t n = ::write(pipeFds[1], p, left);
            if (n <= 0) break;
            p += n;
            left -= static_cast<std::size_t>(n);
        }
        // No exit handlers: the parent's test framework must not run twice.
        ::_exit(code);
    }
    ::close(pipeFds[1]);
    std::string text;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0) {
            if (errno == EINTR) continue;
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 3) return {false, {}, text};
    // A crash is the check's own failure, never a reason to skip it.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {true, "(the check crashed) " + text, {}};
    return {true, text, {}};
}

}  // namespace kestamo::testing
