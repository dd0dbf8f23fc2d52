// Starts a program and prints the seconds from its exec to the mapping of
// its first top-level window, as the X server reports it (MapNotify on the
// root window), and the program's peak memory by then in kB (VmHWM), then
// ends the program. Exit status 0 when a window was mapped in time.
//
//   kestamo-map-wait [--timeout SECONDS] -- PROGRAM [ARGS...]
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

static double now()
{
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

static long peakKb(pid_t pid)
{
    char path[64];
    std::snprintf(path, sizeof path, "/proc/%d/status", static_cast<int>(pid));
    FILE* f = std::fopen(path, "r");
    if (!f)
        return -1;
    char line[256];
    long kb = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::sscanf(line, "VmHWM: %ld kB", &kb) == 1)
            break;
    std::fclose(f);
    return kb;
}

static void stop(pid_t pid)
{
    int status;
    kill(pid, SIGTERM);
    for (int i = 0; i < 200; ++i) {
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        usleep(10000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
}

int main(int argc, char** argv)
{
    double timeout = 30.0;
    int first = 1;
    while (first < argc && strcmp(argv[first], "--") != 0) {
        if (strcmp(argv[first], "--timeout") == 0 && first + 1 < argc) {
            timeout = atof(argv[first + 1]);
            first += 2;
        } else {
            fprintf(stderr, "usage: %s [--timeout SECONDS] -- PROGRAM [ARGS...]\n", argv[0]);
            return 2;
        }
    }
    if (first + 1 >= argc) {
        fprintf(stderr, "usage: %s [--timeout SECONDS] -- PROGRAM [ARGS...]\n", argv[0]);
        return 2;
    }

    int screenNumber = 0;
    xcb_connection_t* c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        fprintf(stderr, "map-wait: cannot open the display\n");
        return 2;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&it);
    const xcb_window_t root = it.data->root;
    // Selected and confirmed before the program starts, so no map is missed.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_void_cookie_t ck = xcb_change_window_attributes_checked(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_generic_error_t* err = xcb_request_check(c, ck);
    if (err) {
        fprintf(stderr, "map-wait: cannot watch the root window\n");
        free(err);
        return 2;
    }

    const double start = now();
    const pid_t pid = fork();
    if (pid < 0) {
        perror("map-wait: fork");
        return 2;
    }
    if (pid == 0) {
        close(xcb_get_file_descriptor(c));
        execvp(argv[first + 1], argv + first + 1);
        fprintf(stderr, "map-wait: cannot run %s: %s\n", argv[first + 1], strerror(errno));
        _exit(127);
    }

    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    double mapped = -1;
    while (mapped < 0) {
        xcb_generic_event_t* ev;
        while ((ev = xcb_poll_for_event(c)) != nullptr) {
            if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const xcb_map_notify_event_t* m = reinterpret_cast<const xcb_map_notify_event_t*>(ev);
                // Pop-ups and tool-tips bypass the window manager; a window does not.
                if (m->event == root && !m->override_redirect)
                    mapped = now();
            }
            free(ev);
            if (mapped >= 0)
                break;
        }
        if (mapped >= 0)
            break;
        if (xcb_connection_has_error(c)) {
            fprintf(stderr, "map-wait: lost the display\n");
            break;
        }
        int status;
        if (waitpid(pid, &status, WNOHANG) == pid) {
            fprintf(stderr, "map-wait: %s ended before it showed a window\n", argv[first + 1]);
            xcb_disconnect(c);
            return 1;
        }
        const double left = start + timeout - now();
        if (left <= 0) {
            fprintf(stderr, "map-wait: no window within %g s\n", timeout);
            break;
        }
        // Short slices, so a program that ends early is noticed.
        poll(&pfd, 1, left < 0.1 ? static_cast<int>(left * 1000) + 1 : 100);
    }

    const long kb = mapped < 0 ? -1 : peakKb(pid);
    stop(pid);
    xcb_disconnect(c);
    if (mapped < 0)
        return 1;
    std::printf("%.4f %ld\n", mapped - start, kb);
    return 0;
}
