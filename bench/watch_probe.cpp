// Helper of the watch benchmark (bench/run_watch_bench.sh): feeds a folder that a `zwirb /w`
// watches, with the mailbox decoder as its 7plus, and measures what the watch takes.
//   latency BOX COUNT PAUSE_MS   drops COUNT sets of two parts into BOX, one after another, and
//                                prints for each the seconds from the moment its last part stands
//                                until the original the decoder writes stands; waits PAUSE_MS
//                                after each
//   idle PID SECONDS             prints the CPU time PID takes over SECONDS (ms, from
//                                /proc/PID/schedstat) and its context switches meanwhile
//                                (voluntary and involuntary, /proc/PID/status): each is a wake
//   batches BOX PID COUNT        drops COUNT sets, each once the one before is decoded and its
//                                parts are gone (zwirb /k), removing each original then, and
//                                prints the resident memory of PID (KiB) after the first and after
//                                the last
// Test code of the benchmark: it may use the library and POSIX freely.

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void fail(const std::string& what) {
    std::fprintf(stderr, "watch_probe: %s\n", what.c_str());
    std::exit(2);
}

std::string setBase(int n) {
    char base[16];
    std::snprintf(base, sizeof base, "w%05d", n);
    return base;
}

// Part k of 2 of set n, as the coder writes it, with the stop line and its stamp.
std::string partText(int n, int k) {
    char text[256];
    std::snprintf(text, sizeof text,
                  " go_7+. %03d of 002 W%05d.BIN   0000100 0040 001 (7PLUS v2.2)\ncode line\n"
                  " stop_7+. (W%05d.P%02d/02) [5D966938]\n",
                  k, n, n, k);
    return text;
}

bool exists(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0;
}

void drop(const std::string& box, int n) {
    for (int k = 1; k <= 2; ++k) {
        std::ofstream(box + "/" + setBase(n) + ".p0" + std::to_string(k), std::ios::binary) << partText(n, k);
    }
}

// Waits for IN_CLOSE_WRITE of the name in the watch (the original, written whole); false after 20 s.
bool awaitWritten(int fd, const std::string& name) {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    alignas(inotify_event) char buffer[8192];
    while (Clock::now() < deadline) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        const ssize_t got = read(fd, buffer, sizeof buffer);
        for (ssize_t at = 0; at < got;) {
            const auto* e = reinterpret_cast<const inotify_event*>(buffer + at);
            at += static_cast<ssize_t>(sizeof(inotify_event) + e->len);
            if (e->len > 0 && name == e->name && (e->mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0) return true;
        }
    }
    return false;
}

long statusField(int pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);) {
        if (line.compare(0, std::strlen(field), field) == 0)
            return std::atol(line.c_str() + std::strlen(field));
    }
    fail(std::string("no ") + field + " for the process");
}

long long cpuNs(int pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    long long ns = -1;
    in >> ns;
    if (ns < 0) fail("no schedstat for the process");
    return ns;
}

long switches(int pid) {
    return statusField(pid, "voluntary_ctxt_switches:") + statusField(pid, "nonvoluntary_ctxt_switches:");
}

int latency(const std::string& box, int count, int pauseMs) {
    const int fd = inotify_init1(IN_CLOEXEC);
    if (fd < 0 || inotify_add_watch(fd, box.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO) < 0) fail("no inotify");
    for (int n = 1; n <= count; ++n) {
        drop(box, n);
        const auto stands = Clock::now();
        if (!awaitWritten(fd, setBase(n) + ".bin")) fail("set " + std::to_string(n) + " was not decoded");
        std::printf("%.4f\n", std::chrono::duration<double>(Clock::now() - stands).count());
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return 0;
}

int idle(int pid, int seconds) {
    const long long cpuBefore = cpuNs(pid);
    const long switchesBefore = switches(pid);
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    std::printf("%.3f %ld\n", static_cast<double>(cpuNs(pid) - cpuBefore) / 1e6,
                switches(pid) - switchesBefore);
    return 0;
}

int batches(const std::string& box, int pid, int count) {
    long first = 0;
    for (int n = 1; n <= count; ++n) {
        drop(box, n);
        const std::string base = box + "/" + setBase(n);
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        while (!(exists(base + ".bin") && !exists(base + ".p01") && !exists(base + ".p02"))) {
            if (Clock::now() > deadline) fail("set " + std::to_string(n) + " was not decoded and deleted");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::remove((base + ".bin").c_str());
        if (n == 1) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            first = statusField(pid, "VmRSS:");
        }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    std::printf("%ld %ld %ld\n", first, statusField(pid, "VmRSS:"), statusField(pid, "VmHWM:"));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "latency" && argc == 5) return latency(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    if (mode == "idle" && argc == 4) return idle(std::atoi(argv[2]), std::atoi(argv[3]));
    if (mode == "batches" && argc == 5) return batches(argv[2], std::atoi(argv[3]), std::atoi(argv[4]));
    fail("usage: watch_probe latency BOX COUNT PAUSE_MS | idle PID SECONDS | batches BOX PID COUNT");
}
