// Small tools the benchmarks share: clocks, child processes and /proc
// figures. The X side (finding windows, grabbing the screen, moving the
// pointer) is the end-to-end tests' X client.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace bench {

double monotonicMs();
// The wall clock, as strace stamps its lines.
double realtimeMs();
double processCpuMs();
// User plus system time of another process, from /proc/PID/stat.
double otherProcessCpuMs(pid_t pid);

double median(std::vector<double> values);
double percentile(std::vector<double> values, double fraction);

// Sizes in kB from /proc/PID/status.
struct Residency {
    long hwmKb = 0;
    long rssKb = 0;
};
Residency readResidency(pid_t pid);

// A child started with posix_spawn; the destructor ends and reaps it.
class Child {
public:
    explicit Child(const std::vector<std::string> &argv);
    ~Child();
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    pid_t pid() const { return pid_; }
    bool running();
    void stop();

private:
    pid_t pid_ = -1;
};

}  // namespace bench
