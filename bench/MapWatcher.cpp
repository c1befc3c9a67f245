// kvx_map_watcher: how long the program takes from its process start until its
// window is first mapped on the X server and until its first frame is on the
// screen, and how much memory it holds once the grid is shown.
//
//   kvx_map_watcher [--runs N] [--warmup N] [--settle MS] [--language FILE]
//                   [--frame-pixel X,Y,RRGGBB] -- PROGRAM [ARGS...]
//
// Each run subscribes to the structure changes of the root window, starts the
// program (fork and exec, the clock read just before the fork), waits for the
// MapNotify of a top-level window whose _NET_WM_PID is the child's, then reads
// the window's pixel at X,Y until it has the colour RRGGBB (by default a pixel
// of the device screen's title bar, which is drawn in the same frame as the
// dialog below it), waits --settle milliseconds more and reads the child's
// VmRSS from /proc, then ends the child. The warm-up runs fill the caches and are not counted. With
// --language, the current user's settings get that language module first, so
// that the runs are ordinary starts and not the first start.

#include "platform/Files.h"
#include "platform/Registry.h"
#include "platform/Text.h"
#include "settings/SettingsStore.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <optional>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <xcb/xcb.h>

namespace {

using Clock = std::chrono::steady_clock;

struct Options {
    int runs = 10;
    int warmup = 2;
    int settleMs = 1000;
    std::string language;
    int pixelX = 4;
    int pixelY = 4;
    uint32_t pixelColour = 0x1f4e8c;
    std::vector<char*> command;
};

struct Run {
    double mapMs = 0;
    double frameMs = 0;
    long rssKb = 0;
};

int Usage() {
    std::fprintf(stderr, "usage: kvx_map_watcher [--runs N] [--warmup N] [--settle MS] "
                         "[--language FILE] [--frame-pixel X,Y,RRGGBB] -- PROGRAM [ARGS...]\n");
    return 2;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
    Options options;
    int i = 1;
    for (; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--") {
            ++i;
            break;
        }
        if (i + 1 >= argc)
            return std::nullopt;
        if (arg == "--runs")
            options.runs = std::atoi(argv[++i]);
        else if (arg == "--warmup")
            options.warmup = std::atoi(argv[++i]);
        else if (arg == "--settle")
            options.settleMs = std::atoi(argv[++i]);
        else if (arg == "--language")
            options.language = argv[++i];
        else if (arg == "--frame-pixel") {
            if (std::sscanf(argv[++i], "%d,%d,%x", &options.pixelX, &options.pixelY,
                            &options.pixelColour) != 3)
                return std::nullopt;
        } else
            return std::nullopt;
    }
    for (; i < argc; ++i)
        options.command.push_back(argv[i]);
    if (options.command.empty() || options.runs < 1 || options.warmup < 0 || options.settleMs < 0)
        return std::nullopt;
    options.command.push_back(nullptr);
    return options;
}

bool StoreLanguage(const std::string& module) {
    kvx::Registry hive(kvx::CurrentUserHiveFile());
    kvx::SettingsStore settings(hive);
    return settings.WriteString(u"Settings", u"LanguageDLLName", kvx::FromUtf8(module));
}

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name),
        nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return atom;
}

std::optional<uint32_t> WindowPid(xcb_connection_t* connection, xcb_window_t window,
                                  xcb_atom_t pidAtom) {
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        connection, xcb_get_property(connection, 0, window, pidAtom, XCB_ATOM_CARDINAL, 0, 1),
        nullptr);
    std::optional<uint32_t> pid;
    if (reply && xcb_get_property_value_length(reply) == 4)
        pid = *static_cast<const uint32_t*>(xcb_get_property_value(reply));
    std::free(reply);
    return pid;
}

// The window's pixel as 0xRRGGBB; nothing when it cannot be read.
std::optional<uint32_t> ReadPixel(xcb_connection_t* connection, xcb_window_t window, int x, int y) {
    xcb_get_image_reply_t* reply = xcb_get_image_reply(
        connection,
        xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<int16_t>(x),
                      static_cast<int16_t>(y), 1, 1, ~0u),
        nullptr);
    std::optional<uint32_t> pixel;
    if (reply && xcb_get_image_data_length(reply) >= 4) {
        uint32_t value = 0;
        std::memcpy(&value, xcb_get_image_data(reply), 4);
        pixel = value & 0xffffff;
    }
    std::free(reply);
    return pixel;
}

long ResidentKb(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::atol(line.c_str() + 6);
    return -1;
}

void EndChild(pid_t child) {
    ::kill(child, SIGTERM);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
}

// One start of the program; nothing when it did not map a window within 20 s.
std::optional<Run> MeasureOnce(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t pidAtom,
                               const Options& options) {
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    while (xcb_generic_event_t* stale = xcb_poll_for_event(connection))
        std::free(stale);

    const Clock::time_point start = Clock::now();
    const pid_t child = ::fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::execv(options.command[0], options.command.data());
        std::perror("kvx_map_watcher: exec");
        ::_exit(127);
    }

    std::optional<Run> run;
    xcb_window_t window = XCB_WINDOW_NONE;
    const Clock::time_point deadline = start + std::chrono::seconds(20);
    pollfd wait{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (!run && Clock::now() < deadline) {
        xcb_generic_event_t* event = xcb_poll_for_event(connection);
        if (!event) {
            if (xcb_connection_has_error(connection))
                break;
            ::poll(&wait, 1, 50);
            continue;
        }
        const Clock::time_point seen = Clock::now();
        if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            const auto pid = WindowPid(connection, map->window, pidAtom);
            if (!map->override_redirect && pid && *pid == static_cast<uint32_t>(child)) {
                run = Run{std::chrono::duration<double, std::milli>(seen - start).count(), 0, 0};
                window = map->window;
            }
        }
        std::free(event);
    }
    while (run && run->frameMs == 0 && Clock::now() < deadline) {
        const auto pixel = ReadPixel(connection, window, options.pixelX, options.pixelY);
        if (pixel && *pixel == options.pixelColour)
            run->frameMs = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        else
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    if (run && run->frameMs == 0) {
        std::fprintf(stderr, "kvx_map_watcher: the frame pixel never got its colour\n");
        run.reset();
    }
    if (run) {
        std::this_thread::sleep_for(std::chrono::milliseconds(options.settleMs));
        run->rssKb = ResidentKb(child);
    }
    EndChild(child);
    return run;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    const auto options = ParseOptions(argc, argv);
    if (!options)
        return Usage();
    if (!options->language.empty() && !StoreLanguage(options->language)) {
        std::fprintf(stderr, "kvx_map_watcher: the language could not be stored\n");
        return 1;
    }

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(connection)) {
        std::fprintf(stderr, "kvx_map_watcher: no X display\n");
        return 1;
    }
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_window_t root = screens.data->root;
    const xcb_atom_t pidAtom = InternAtom(connection, "_NET_WM_PID");

    std::vector<double> maps;
    std::vector<double> frames;
    std::vector<double> rss;
    for (int i = 0; i < options->warmup + options->runs; ++i) {
        const auto run = MeasureOnce(connection, root, pidAtom, *options);
        if (!run) {
            std::fprintf(stderr, "kvx_map_watcher: run %d: no window was mapped\n", i + 1);
            xcb_disconnect(connection);
            return 1;
        }
        const bool counted = i >= options->warmup;
        std::printf("%s %2d: mapped after %7.1f ms, first frame after %7.1f ms, VmRSS %6.1f MiB\n",
                    counted ? "run   " : "warmup", counted ? i - options->warmup + 1 : i + 1,
                    run->mapMs, run->frameMs, run->rssKb / 1024.0);
        if (counted) {
            maps.push_back(run->mapMs);
            frames.push_back(run->frameMs);
            rss.push_back(run->rssKb / 1024.0);
        }
    }
    std::printf("median of %d runs: mapped after %.1f ms, first frame after %.1f ms, "
                "VmRSS %.1f MiB (max %.1f MiB)\n",
                options->runs, Median(maps), Median(frames), Median(rss),
                *std::max_element(rss.begin(), rss.end()));
    xcb_disconnect(connection);
    return 0;
}
