// Starts a program on the X server of $DISPLAY and watches it from outside,
// the way a user sees it: the time from starting the process until its main
// window is mapped, and its resident memory a few seconds after the start.
//   watch_startup <rss-after-seconds> <program> [arguments...]
// prints "startup_ms=<n> rss_kb=<n> window=<title>" or fails with a message.
//
// The main window is the first top-level window of the program that is mapped
// and is not a splash picture. Without a window manager the server exposes a
// top-level window in the same request that maps it, so the map is the moment
// the window can be seen. Any program works: it needs no help from inside.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

double nowMs()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, std::strlen(name), name), nullptr);
    const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(r);
    return a;
}

// The property's value as bytes (empty when it is missing).
std::string property(xcb_connection_t *c, xcb_window_t w, xcb_atom_t name, xcb_atom_t type)
{
    xcb_get_property_reply_t *r =
        xcb_get_property_reply(c, xcb_get_property(c, 0, w, name, type, 0, 1024), nullptr);
    std::string value;
    if (r) {
        const auto *data = static_cast<const char *>(xcb_get_property_value(r));
        value.assign(data, data + xcb_get_property_value_length(r) * (r->format / 8));
        std::free(r);
    }
    return value;
}

long residentKb(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    }
    return -1;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 100; ++i) {
        if (waitpid(pid, nullptr, WNOHANG) == pid)
            return;
        usleep(20000);
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <rss-after-seconds> <program> [arguments...]\n", argv[0]);
        return 2;
    }
    const double rssAfterMs = std::atof(argv[1]) * 1e3;
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "watch_startup: no X server on DISPLAY\n");
        return 2;
    }
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const xcb_atom_t windowType = atom(c, "_NET_WM_WINDOW_TYPE");
    const xcb_atom_t splashType = atom(c, "_NET_WM_WINDOW_TYPE_SPLASH");
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t utf8 = atom(c, "UTF8_STRING");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // A reply makes sure the server listens before the program starts.
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));

    const double start = nowMs();
    const pid_t pid = fork();
    if (pid == 0) {
        execvp(argv[2], argv + 2);
        std::perror(argv[2]);
        _exit(127);
    }

    double mappedMs = -1;
    std::string title;
    pollfd fd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (mappedMs < 0 && nowMs() - start < 30000) {
        xcb_generic_event_t *event = xcb_poll_for_event(c);
        if (!event) {
            if (waitpid(pid, nullptr, WNOHANG) == pid) {
                std::fprintf(stderr, "watch_startup: %s ended before showing a window\n", argv[2]);
                return 1;
            }
            poll(&fd, 1, 50);
            continue;
        }
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto *map = reinterpret_cast<xcb_map_notify_event_t *>(event);
            const double at = nowMs();
            const std::string types = property(c, map->window, windowType, XCB_ATOM_ATOM);
            bool splash = false;
            for (size_t i = 0; i + sizeof(xcb_atom_t) <= types.size(); i += sizeof(xcb_atom_t)) {
                xcb_atom_t t;
                std::memcpy(&t, types.data() + i, sizeof t);
                splash = splash || t == splashType;
            }
            const std::string owner = property(c, map->window, wmPid, XCB_ATOM_CARDINAL);
            uint32_t ownerPid = 0;
            if (owner.size() >= sizeof ownerPid)
                std::memcpy(&ownerPid, owner.data(), sizeof ownerPid);
            if (map->event == root && !map->override_redirect && !splash && (!ownerPid || ownerPid == uint32_t(pid))) {
                mappedMs = at - start;
                title = property(c, map->window, wmName, utf8);
                if (title.empty())
                    title = property(c, map->window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING);
            }
        }
        std::free(event);
    }
    if (mappedMs < 0) {
        std::fprintf(stderr, "watch_startup: %s showed no main window in 30 s\n", argv[2]);
        stop(pid);
        return 1;
    }
    const double wait = start + rssAfterMs - nowMs();
    if (wait > 0)
        usleep(useconds_t(wait * 1e3));
    const long rss = residentKb(pid);
    stop(pid);
    xcb_disconnect(c);
    std::printf("startup_ms=%.1f rss_kb=%ld window=%s\n", mappedMs, rss, title.c_str());
    return 0;
}
