// Times the start-up of one program against reference programs in the same run, on the
// X server of DISPLAY: each program is started in turn, pair by pair, and timed from
// the exec until it ends, which the benchmarks do right after their first complete
// paint has reached the server. An outside check times each run from the exec until
// its window is mapped, as the server reports it. Peak resident memory of each run
// comes from the kernel's account of the ended process.
//
//   startup_race [--until-mapped] RUNS ROUNDS PROGRAM REFERENCE...
//
// Each PROGRAM is a command line, its words split at spaces. With --until-mapped each
// run is timed from the exec until its window is mapped, then ended: for programs that
// do not end at their first paint (a Windows program under Wine, whose wineserver the
// caller keeps running). Peak memory is then not reported.
//
// Prints, for each round (a run of RUNS pairs), the median of each program's times and
// the median, min and max of the per-pair ratios of the first program to each
// reference, then the spread of those medians between rounds and each program's peak
// memory.
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

namespace {

[[noreturn]] void fail(const std::string &message)
{
    std::fprintf(stderr, "startup_race: %s\n", message.c_str());
    std::exit(1);
}

double now()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

struct Run {
    double toExit = 0; // seconds from exec to the end of the process
    double toMap = 0;  // seconds from exec to the window's map notification
    long peakKiB = 0;
};

// Watches the root window for top-level windows being mapped.
class MapWatch {
public:
    MapWatch()
        : m_connection(xcb_connect(nullptr, nullptr), xcb_disconnect)
    {
        if (xcb_connection_has_error(m_connection.get()))
            fail("cannot connect to the X server of DISPLAY");
        const xcb_screen_t *screen =
            xcb_setup_roots_iterator(xcb_get_setup(m_connection.get())).data;
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(
            m_connection.get(), screen->root, XCB_CW_EVENT_MASK, &mask);
        if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error{
                xcb_request_check(m_connection.get(), cookie), std::free})
            fail("cannot watch the root window");
    }

    int fd() const { return xcb_get_file_descriptor(m_connection.get()); }

    // Drops what has arrived so far.
    void drain()
    {
        while (mapped()) {
        }
    }

    // Whether a queued event says a managed top-level window was mapped.
    bool mapped()
    {
        bool seen = false;
        while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection.get())) {
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY)
                seen =
                    seen || !reinterpret_cast<xcb_map_notify_event_t *>(event)->override_redirect;
            std::free(event);
        }
        return seen;
    }

private:
    std::unique_ptr<xcb_connection_t, decltype(&xcb_disconnect)> m_connection;
};

// The words of a command line.
std::vector<std::string> wordsOf(const char *command)
{
    std::vector<std::string> words;
    for (const char *at = command; *at;) {
        const char *end = std::strchr(at, ' ');
        const std::size_t length = end ? static_cast<std::size_t>(end - at) : std::strlen(at);
        if (length)
            words.emplace_back(at, length);
        at += length + (end ? 1 : 0);
    }
    return words;
}

Run runOnce(const char *program, MapWatch &watch, bool untilMapped)
{
    watch.drain();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<std::string> words = wordsOf(program);
    if (words.empty())
        fail("an empty command line");
    std::vector<char *> argv;
    for (std::string &word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    const double start = now();
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        fail(std::string("cannot start ") + program + ": " + std::strerror(spawned));
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    if (pidfd < 0)
        fail(std::string("pidfd_open: ") + std::strerror(errno));

    Run run;
    for (bool ended = false; !ended;) {
        pollfd fds[] = {{watch.fd(), POLLIN, 0}, {pidfd, POLLIN, 0}};
        if (poll(fds, 2, 10000) <= 0)
            fail(std::string(program) + " did not end within 10 s");
        const double at = now();
        if (watch.mapped() && run.toMap == 0) {
            run.toMap = at - start;
            if (untilMapped) {
                kill(pid, SIGKILL);
                break;
            }
        }
        ended = fds[1].revents != 0;
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        fail(std::string("wait4: ") + std::strerror(errno));
    run.toExit = now() - start;
    close(pidfd);
    if (untilMapped) {
        if (run.toMap == 0)
            fail(std::string(program) + " ended before its window was mapped");
        run.toExit = run.toMap;
        return run;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        fail(std::string(program) + " failed");
    if (watch.mapped() && run.toMap == 0)
        run.toMap = run.toExit;
    if (run.toMap == 0)
        fail(std::string(program) + " ended without mapping a window");
    run.peakKiB = usage.ru_maxrss;
    return run;
}

double median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Ratios {
    double median, min, max;
};

Ratios ratios(std::span<const Run> subject, std::span<const Run> reference, double Run::*field)
{
    std::vector<double> r;
    for (std::size_t i = 0; i < subject.size(); ++i)
        r.push_back(subject[i].*field / reference[i].*field);
    return {median(r), *std::min_element(r.begin(), r.end()),
            *std::max_element(r.begin(), r.end())};
}

// A program's file name, its command's last word, up to its first underscore or dot:
// "talve" for talve_startup_bench and for "wine talve.exe".
std::string nameOf(const char *program)
{
    const std::string path = wordsOf(program).back();
    const std::size_t slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    return name.substr(0, name.find_first_of("_."));
}

} // namespace

int main(int argc, char *argv[])
{
    const bool untilMapped = argc > 1 && std::strcmp(argv[1], "--until-mapped") == 0;
    if (untilMapped) {
        --argc;
        ++argv;
    }
    if (argc < 5)
        fail("usage: startup_race [--until-mapped] RUNS ROUNDS PROGRAM REFERENCE...");
    const int runs = std::atoi(argv[1]);
    const int rounds = std::atoi(argv[2]);
    const std::vector<const char *> programs(argv + 3, argv + argc);
    if (runs < 1 || rounds < 1)
        fail("RUNS and ROUNDS must be positive");
    const std::size_t count = programs.size();
    MapWatch watch;

    // runs[round][program][pair]
    std::vector<std::vector<std::vector<Run>>> all(static_cast<std::size_t>(rounds),
                                                   std::vector<std::vector<Run>>(count));
    for (auto &round : all) {
        for (int warm = 0; warm < 3; ++warm) {
            for (const char *program : programs)
                runOnce(program, watch, untilMapped);
        }
        for (int pair = 0; pair < runs; ++pair) {
            // Every other pair runs the other way round, so no program always goes first.
            for (std::size_t k = 0; k < count; ++k) {
                const std::size_t p = pair % 2 ? count - 1 - k : k;
                round[p].push_back(runOnce(programs[p], watch, untilMapped));
            }
        }
    }

    if (untilMapped)
        std::printf("start-up, exec until the window was mapped: each program's median, and\n"
                    "each ratio the median of per-pair ratios, with their min and max\n\n");
    else
        std::printf(
            "start-up, exec to the first complete paint at the X server: each program's\n"
            "median, and each ratio the median of per-pair ratios, with their min and max;\n"
            "\"map\", the same ratio of the times from exec until the window was mapped\n\n");
    std::printf("%-4s", "run");
    for (const char *program : programs)
        std::printf(" %8s", nameOf(program).c_str());
    for (std::size_t ref = 1; ref < count; ++ref) {
        const std::string ratio = nameOf(programs[0]) + "/" + nameOf(programs[ref]);
        std::printf("  %-16s %5s", ratio.c_str(), untilMapped ? "" : "map");
    }
    std::printf("\n");
    std::vector<std::vector<double>> medians(count), mapMedians(count);
    for (int r = 0; r < rounds; ++r) {
        const auto &round = all[static_cast<std::size_t>(r)];
        std::printf("%-4d", r + 1);
        for (const auto &runsOfOne : round) {
            std::vector<double> times;
            for (const Run &run : runsOfOne)
                times.push_back(run.toExit);
            std::printf(" %5.1f ms", median(times) * 1000);
        }
        for (std::size_t ref = 1; ref < count; ++ref) {
            const Ratios paint = ratios(round[0], round[ref], &Run::toExit);
            const Ratios map = ratios(round[0], round[ref], &Run::toMap);
            medians[ref].push_back(paint.median);
            mapMedians[ref].push_back(map.median);
            std::printf("  %4.2f %4.2f-%4.2f", paint.median, paint.min, paint.max);
            if (!untilMapped)
                std::printf(" %6.2f", map.median);
        }
        std::printf("\n");
    }
    std::printf("spread of the medians between runs:");
    for (std::size_t ref = 1; ref < count; ++ref) {
        const auto [low, high] = std::minmax_element(medians[ref].begin(), medians[ref].end());
        const auto [mapLow, mapHigh] =
            std::minmax_element(mapMedians[ref].begin(), mapMedians[ref].end());
        std::printf(" %s/%s %.2f", nameOf(programs[0]).c_str(), nameOf(programs[ref]).c_str(),
                    *high - *low);
        if (!untilMapped)
            std::printf(" (map %.2f)", *mapHigh - *mapLow);
        std::printf(";");
    }

    std::printf("\n");
    if (untilMapped)
        return 0;
    std::printf("\npeak RSS, the median of all runs\n");
    std::vector<double> peaks;
    for (std::size_t p = 0; p < count; ++p) {
        std::vector<double> kib;
        for (const auto &round : all) {
            for (const Run &run : round[p])
                kib.push_back(static_cast<double>(run.peakKiB));
        }
        peaks.push_back(median(kib));
        std::printf("%-8s %6.1f MiB", nameOf(programs[p]).c_str(), peaks[p] / 1024);
        if (p > 0)
            std::printf("   %s/%s %.3f", nameOf(programs[0]).c_str(), nameOf(programs[p]).c_str(),
                        peaks[0] / peaks[p]);
        std::printf("\n");
    }
    return 0;
}
