#pragma once
// This process's TCP sockets to a port on 127.0.0.1, for tests that cut a
// connection under the program as a network would.
#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdlib>
#include <set>

namespace kestamo::testing {

inline std::set<int> socketsTo(int port)
{
    std::set<int> fds;
    DIR* d = opendir("/proc/self/fd");
    if (!d)
        return fds;
    while (dirent* e = readdir(d)) {
        const int fd = std::atoi(e->d_name);
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        if (fd > 2 && getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET &&
            ntohs(peer.sin_port) == port)
            fds.insert(fd);
    }
    closedir(d);
    return fds;
}

}  // namespace kestamo::testing
