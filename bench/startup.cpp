// Where the real program's start-up spends its time, watched from outside:
// the executable runs under strace, which stamps the system calls that mark
// its stages, while an X client of our own stamps what the X server shows of
// its window. Both stamp the wall clock; times are from the program's exec.
// Tracing slows the program down a little: bench_cover gives the untraced
// time to the cover.
//
//   bench_startup --program PATH [--runs N]
#include <QDir>
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

#include "benchkit.h"
#include "programpictures.h"
#include "xsession.h"

namespace {

constexpr int giveUpMs = 15000;

// The stages that strace shows: the first line of the trace that holds all
// of the words, or, with "not", none of those words in the path it opens.
struct TraceMark {
    const char *stage;
    std::vector<std::string> words;
    std::vector<std::string> notInPath;
};

const std::vector<TraceMark> traceMarks{
    {"exec", {"execve("}, {}},
    // The dynamic loader opens only shared objects and its cache; the first
    // other file is opened by the program's own code.
    {"past the dynamic loader", {"openat("}, {".so"}},
    {"platform plugin opened", {"openat(", "libqxcb.so"}, {}},
    {"connected to the X server", {"connect(", "X11-unix"}, {}},
};

using Stamps = std::map<std::string, double>;  // stage: wall clock, ms

// The quoted path of a line that opens a file, or an empty string.
std::string openedPath(const std::string &line)
{
    const size_t open = line.find("openat(");
    const size_t first = open == std::string::npos ? open : line.find('"', open);
    const size_t last = first == std::string::npos ? first : line.find('"', first + 1);
    return last == std::string::npos ? std::string() : line.substr(first + 1, last - first - 1);
}

// strace -f -ttt lines: "PID SECONDS.MICROSECONDS call(...) = result".
void readTrace(const std::string &path, Stamps &stamps)
{
    std::ifstream trace(path);
    for (std::string line; std::getline(trace, line);) {
        const size_t blank = line.find(' ');
        if (blank == std::string::npos)
            continue;
        const double ms = std::atof(line.c_str() + blank + 1) * 1000;
        for (const TraceMark &mark : traceMarks) {
            const bool all = std::all_of(mark.words.begin(), mark.words.end(),
                                         [&](const std::string &word) { return line.find(word) != std::string::npos; });
            const std::string opened = openedPath(line);
            const bool none = std::none_of(mark.notInPath.begin(), mark.notInPath.end(), [&](const std::string &word) {
                return opened.find(word) != std::string::npos;
            });
            if (all && none && (mark.notInPath.empty() || !opened.empty()))
                stamps.emplace(mark.stage, ms);
        }
    }
}

// A child of the process, or 0.
pid_t childOf(pid_t parent)
{
    for (const QString &entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const int pid = entry.toInt(&isPid);
        if (!isPid)
            continue;
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // After the command name, which may hold blanks: state, then the parent.
        const size_t close = line.rfind(')');
        if (close != std::string::npos && std::atoi(line.c_str() + close + 4) == parent)
            return pid;
    }
    return 0;
}

// One traced start: the stamps, or nothing with a reason printed.
std::optional<Stamps> tracedStart(const e2e::XSession &x, const e2e::ProgramPictures &pictures,
                                  const std::string &program, const std::string &tracePath)
{
    Stamps stamps;
    bench::Child strace({"strace", "-f", "--seccomp-bpf", "-qq", "-ttt", "-e", "trace=execve,openat,connect", "-o",
                         tracePath, program});
    pid_t pid = 0;
    e2e::XWindow window = 0;
    // What the X server shows, in the order it comes; each looked for only
    // once the one before it was seen.
    const std::vector<std::pair<const char *, std::function<bool()>>> screenMarks{
        // strace's first child may be a probe of what the kernel supports,
        // gone at once: the program is the child that has the window.
        {"window created", [&] { return (pid = childOf(strace.pid())) && (window = x.findWindowOf(pid)); }},
        {"window mapped", [&] { return x.isViewable(window); }},
        {"cover on screen", [&] { return pictures.identify(x.screenshot(x.clientRect(window))) == e2e::cover; }},
    };
    size_t next = 0;
    e2e::poll(
        giveUpMs,
        [&] {
            while (next < screenMarks.size() && screenMarks[next].second())
                stamps[screenMarks[next++].first] = bench::realtimeMs();
            return next == screenMarks.size();
        },
        1);
    // strace blocks the signals that would end it; it ends with the program.
    if ((pid = childOf(strace.pid())))
        kill(pid, SIGTERM);
    strace.stop();
    e2e::poll(giveUpMs, [&] { return !x.clientList().contains(window); });
    if (next < screenMarks.size()) {
        std::fprintf(stderr, "  traced start: no \"%s\" within %d ms\n", screenMarks[next].first, giveUpMs);
        return std::nullopt;
    }
    readTrace(tracePath, stamps);
    if (!stamps.count("exec")) {
        std::fprintf(stderr, "  traced start: strace recorded no exec\n");
        return std::nullopt;
    }
    return stamps;
}

}  // namespace

int main(int argc, char **argv)
{
    std::map<std::string, std::string> args{{"--runs", "11"}};
    for (int i = 1; i + 1 < argc; i += 2)
        args[argv[i]] = argv[i + 1];
    if (!args.count("--program")) {
        std::fprintf(stderr, "usage: bench_startup --program PATH [--runs N]\n");
        return 2;
    }
    const int runs = std::stoi(args["--runs"]);
    const std::unique_ptr<e2e::XSession> x = e2e::XSession::connect();
    if (!x) {
        std::fprintf(stderr, "bench_startup: cannot open the X display in DISPLAY\n");
        return 1;
    }
    const e2e::ProgramPictures pictures;
    if (!pictures.isComplete()) {
        std::fprintf(stderr, "bench_startup: cannot read the program's pictures\n");
        return 1;
    }
    x->moveTo({0, 0});

    const std::string tracePath = "/tmp/bench_startup_trace." + std::to_string(getpid());
    std::map<std::string, std::vector<double>> fromExec;
    for (int run = 0; run < runs; ++run) {
        const std::optional<Stamps> stamps = tracedStart(*x, pictures, args["--program"], tracePath);
        if (!stamps)
            return 1;
        for (const auto &[stage, ms] : *stamps)
            fromExec[stage].push_back(ms - stamps->at("exec"));
    }
    std::remove(tracePath.c_str());

    std::printf("start-up of the real program under strace, ms from its exec, median of %d runs (min, max)\n", runs);
    std::vector<std::pair<double, std::string>> ordered;
    for (const auto &[stage, values] : fromExec)
        ordered.emplace_back(bench::median(values), stage);
    std::sort(ordered.begin(), ordered.end());
    for (const auto &[ms, stage] : ordered)
        std::printf("  %-28s %8.1f  (%.1f, %.1f)%s\n", stage.c_str(), ms, bench::percentile(fromExec[stage], 0),
                    bench::percentile(fromExec[stage], 1),
                    fromExec[stage].size() < size_t(runs) ? "  (not seen in every run)" : "");
    return 0;
}
