/*
 * Gives the benchmarks their clocks, sample statistics and process tools on Linux. Clocks are read
 * in milliseconds, and another process's CPU time and memory are read from its /proc files. Child
 * starts a program with posix_spawnp and later ends it with SIGTERM and reaps it. A pid_ of -1
 * means there is no live child, and both running() and stop() set it, so a child is reaped only
 * once.
 */
#include "benchkit.h"

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <stdexcept>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace bench {

namespace {

double clockMs(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    // Whole seconds and nanoseconds both become milliseconds, so 2 s plus 500000 ns gives 2000.5.
    return double(ts.tv_sec) * 1e3 + double(ts.tv_nsec) / 1e6;
}

}  // namespace

double monotonicMs() { return clockMs(CLOCK_MONOTONIC); }

double realtimeMs() { return clockMs(CLOCK_REALTIME); }

double processCpuMs() { return clockMs(CLOCK_PROCESS_CPUTIME_ID); }

double otherProcessCpuMs(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // Fields after the command name, which may hold blanks, start after ')'.
    std::istringstream rest(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0, stime = 0;
    // The first token after ") " is field 3, so counting starts there; fields 14 and 15 hold user
    // and system time in clock ticks.
    for (int index = 3; rest >> field; ++index) {
        if (index == 14)
            utime = std::stod(field);
        if (index == 15) {
            stime = std::stod(field);
            break;
        }
    }
    // Ticks become ms through the tick rate, so 250 ticks at 100 ticks/s gives 2500 ms.
    return (utime + stime) * 1e3 / double(sysconf(_SC_CLK_TCK));
}

double median(std::vector<double> values) { return percentile(std::move(values), 0.5); }

double percentile(std::vector<double> values, double fraction)
{
    if (values.empty())
        return std::nan("");
    std::sort(values.begin(), values.end());
    // The index is rounded, not interpolated: fraction 0.5 over 4 sorted values gives lround(1.5)
    // = 2, the upper of the middle two. Fraction 0 gives the minimum and 1 the maximum; values is
    // a copy, so the caller's order stays.
    const auto index = size_t(std::lround(fraction * double(values.size() - 1)));
    return values[index];
}

Residency readResidency(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    Residency r;
    for (std::string line; std::getline(status, line);) {
        std::istringstream fields(line);
        std::string key;
        long value = 0;
        // A line without a number leaves value at 0, and a key that never appears keeps the
        // struct's 0.
        fields >> key >> value;
        if (key == "VmHWM:")
            r.hwmKb = value;
        if (key == "VmRSS:")
            r.rssKb = value;
    }
    return r;
}

Child::Child(const std::vector<std::string> &argv)
{
    std::vector<char *> args;
    for (const std::string &a : argv)
        args.push_back(const_cast<char *>(a.c_str()));
    args.push_back(nullptr);
    if (posix_spawnp(&pid_, args[0], nullptr, nullptr, args.data(), environ))
        throw std::runtime_error("cannot start " + argv[0]);
}

Child::~Child() { stop(); }

bool Child::running()
{
    if (pid_ < 0)
        return false;
    // WNOHANG returns the pid only once the child has exited, and that call reaps it.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_)
        pid_ = -1;
    return pid_ >= 0;
}

void Child::stop()
{
    if (pid_ < 0)
        return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

}  // namespace bench
