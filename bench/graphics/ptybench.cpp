// The paced screensaver end to end: the real launcher in a pseudo-terminal,
// the benchmark playing the terminal (answering the probe as a sixel, kitty
// or text terminal would) and taking its output at full speed or at a
// bounded rate. Frames are counted by their synchronised-update marks.
#include "ptybench.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// With three rounds, medianOf picks the second of the sorted values, a true middle; an even count
// would give the upper of the two middle ones.
enum { measuredMilliseconds = 5000, rounds = 3 };

// Uses the monotonic clock, so a change of the system time can't stretch or cut a deadline.
// Fractions of a millisecond are dropped.
int64_t millisecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void writeFile(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

// Makes the folder the launcher runs in. mkdtemp writes the final name over the X's, so the
// pattern has to be a writable array. The caller removes the folder.
std::string makeFolder() {
    char pattern[] = "/tmp/orvik-ptybench-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    std::string folder = pattern;
    writeFile(folder + "/folders.dat", "\"\"\r\n\"One\"\r\n\"Two\"\r\n\"Three\"\r\n");
    std::string line;
    // Eighteen quoted items with a comma before each but the first; the command "true" ends at
    // once and prints nothing.
    for (int i = 0; i < 18; ++i) line += std::string(i ? "," : "") + "\"true\"";
    writeFile(folder + "/One.dat", line + "\r\n");
    return folder;
}

struct Terminal {
    pid_t pid;
    int master;
    std::string output;
};

// Starts the launcher on the slave side of a new 25 by 80 pseudo-terminal and leaves the parent
// the master side. finish() has to follow, to reap the process and close the master.
void start(Terminal& terminal, const char* launcher, const std::string& folder) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave;
    if (openpty(&terminal.master, &slave, nullptr, nullptr, &size) != 0) abort();
    terminal.pid = fork();
    if (terminal.pid == 0) {
        // A process can take a controlling terminal only as the leader of a session that has none,
        // so setsid comes before TIOCSCTTY.
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        close(terminal.master);
        // The folder changes before execl, so a relative launcher path would be looked up from the
        // temporary folder.
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        execl(launcher, launcher, static_cast<char*>(nullptr));
        // _exit rather than exit, so a failed start doesn't flush the stdio buffers copied from
        // the parent and print its tables twice.
        _exit(127);
    }
    close(slave);
    // Without O_NONBLOCK a read with nothing waiting would block past the deadline in take().
    fcntl(terminal.master, F_SETFL, fcntl(terminal.master, F_GETFL) | O_NONBLOCK);
}

// Takes in output for the time given, at most 'rate' bytes a second (0: as fast as it comes).
void take(Terminal& terminal, int milliseconds, double rate) {
    int64_t start = millisecondsNow(), until = start + milliseconds;
    // Counted afresh in each call, so allowance left unused by one call isn't carried into the
    // next.
    size_t taken = 0;
    char buffer[65536];
    for (int64_t now = start; now < until; now = millisecondsNow()) {
        size_t allowed = sizeof buffer;
        if (rate > 0) {
            // What the rate allows by now, less what was taken: at 4e6 bytes a second, 10 ms in
            // with 30000 taken, 40000 - 30000 leaves 10000. It is capped at the buffer's size.
            // Output not yet due stays in the pseudo-terminal, which is how the launcher comes to
            // feel a slow terminal.
            double due = rate * double(now - start) / 1000 - double(taken);
            allowed = due < 1 ? 0 : due < double(sizeof buffer) ? size_t(due) : sizeof buffer;
        }
        if (allowed == 0) {
            usleep(1000);
            continue;
        }
        ssize_t n = read(terminal.master, buffer, allowed);
        if (n > 0) {
            terminal.output.append(buffer, static_cast<size_t>(n));
            taken += static_cast<size_t>(n);
            continue;
        }
        // Nothing to read: wait for output, but at most 5 ms, so the deadline is checked again
        // soon.
        struct pollfd output = {terminal.master, POLLIN, 0};
        poll(&output, 1, 5);
    }
}

// Sends keys or answers as if typed. An empty string writes nothing and passes the check, which
// the terminal that never answers relies on.
void type(Terminal& terminal, const std::string& keys) {
    if (write(terminal.master, keys.data(), keys.size()) != ssize_t(keys.size())) abort();
}

// Once waitpid has reaped the process its /proc entry is gone, so cpuSeconds must be read before
// this.
void finish(Terminal& terminal) {
    kill(terminal.pid, SIGKILL);
    waitpid(terminal.pid, nullptr, 0);
    close(terminal.master);
}

// The process's CPU time so far, in seconds: the scheduler's own count in
// nanoseconds where the kernel keeps it, else /proc's clock ticks.
double cpuSeconds(pid_t pid) {
    std::string path = "/proc/" + std::to_string(pid) + "/schedstat";
    if (FILE* file = fopen(path.c_str(), "r")) {
        unsigned long long nanoseconds = 0;
        int read = fscanf(file, "%llu", &nanoseconds);
        fclose(file);
        if (read == 1 && nanoseconds > 0) return double(nanoseconds) / 1e9;
    }
    path = "/proc/" + std::to_string(pid) + "/stat";
    FILE* file = fopen(path.c_str(), "r");
    if (file == nullptr) return 0;
    char text[1024];
    size_t n = fread(text, 1, sizeof text - 1, file);
    fclose(file);
    text[n] = 0;
    // The command name stands in parentheses and may itself hold spaces or a ')', so fields are
    // counted from the last ')'.
    const char* after = strrchr(text, ')');
    unsigned long user = 0, system = 0;
    // after + 2 steps over ") " to the state letter; that and ten more fields are skipped to reach
    // user and system time.
    if (after == nullptr || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
        return 0;
    return double(user + system) / double(sysconf(_SC_CLK_TCK));
}

struct Figures {
    int frames;
    double bytesPerFrame;
};

// The frames whose end came within the output from 'from' on.
Figures framesIn(const std::string& output, size_t from) {
    const std::string start = "\x1b[?2026h", end = "\x1b[?2026l";
    Figures figures{0, 0};
    size_t bytes = 0;
    // The search is for start marks, so a frame already open at 'from' isn't counted.
    for (size_t at = output.find(start, from); at != std::string::npos; at = output.find(start, at + 1)) {
        size_t stop = output.find(end, at);
        // A frame still unfinished when the output stops counts neither as a frame nor in the
        // bytes.
        if (stop == std::string::npos) break;
        ++figures.frames;
        // From the first byte of the start mark through the last of the end mark.
        bytes += stop + end.size() - at;
    }
    if (figures.frames > 0) figures.bytesPerFrame = double(bytes) / figures.frames;
    return figures;
}

struct Kind {
    const char* name;
    const char* answers;  // to the probe
    double rate;          // bytes a second the terminal takes; 0: all at once
};

// A time stays -1 if its mark isn't seen within five seconds.
struct FirstFrame {
    double begun, ended;  // milliseconds after Escape
};

// From Escape to the start and to the end of the first frame.
FirstFrame escapeToFirstFrame(Terminal& terminal) {
    // Taken before Escape is typed, so that marks of earlier frames can't match.
    size_t from = terminal.output.size();
    int64_t pressed = millisecondsNow();
    FirstFrame first{-1, -1};
    type(terminal, "\x1b");
    while (terminal.output.find("\x1b[?2026l", from) == std::string::npos) {
        if (millisecondsNow() - pressed > 5000) return first;
        // Short, unbounded takes keep the times fine-grained; the terminal's rate applies only
        // after the first frame.
        take(terminal, 1, 0);
        if (first.begun < 0 && terminal.output.find("\x1b[?2026h", from) != std::string::npos)
            first.begun = double(millisecondsNow() - pressed);
    }
    first.ended = double(millisecondsNow() - pressed);
    // An end mark with no start mark after 'from' gives both times the same value.
    if (first.begun < 0) first.begun = first.ended;
    return first;
}

struct Run {
    double begun, ended, framesPerSecond, bytesPerFrame, bytesPerSecond, cpuPercent;
};

// One run with a fresh launcher: answer its probe, time the first frame, then measure a steady
// stretch.
Run measure(const char* launcher, const std::string& folder, const Kind& kind) {
    Terminal terminal;
    start(terminal, launcher, folder);
    // Waits up to two seconds for the launcher's query, so the answers don't arrive before it
    // asks; after that they are sent regardless.
    int64_t until = millisecondsNow() + 2000;
    while (terminal.output.find("\x1b[c") == std::string::npos && millisecondsNow() < until) take(terminal, 10, 0);
    type(terminal, kind.answers);
    take(terminal, 300, 0);
    FirstFrame firstFrame = escapeToFirstFrame(terminal);
    // Lets the screensaver run at the kind's own rate first; this output lies before 'from' and
    // isn't measured.
    take(terminal, 300, kind.rate);
    size_t from = terminal.output.size();
    double cpuBefore = cpuSeconds(terminal.pid);
    take(terminal, measuredMilliseconds, kind.rate);
    double cpu = cpuSeconds(terminal.pid) - cpuBefore;
    Figures figures = framesIn(terminal.output, from);
    double seconds = measuredMilliseconds / 1000.0;
    finish(terminal);
    // Bytes a second take in everything after 'from', also what lies outside frames. CPU is a
    // share of one core: 0.075 s over 5 s gives 1.5.
    return Run{firstFrame.begun,        firstFrame.ended, figures.frames / seconds, figures.bytesPerFrame,
               double(terminal.output.size() - from) / seconds, cpu / seconds * 100};
}

// One figure's median over the rounds.
double medianOf(const std::vector<Run>& runs, double Run::*field) {
    // Sorts a copy, so the runs keep their order. Each column has its own median, and one printed
    // row may mix rounds. The runs must not be empty.
    std::vector<double> values;
    for (const Run& run : runs) values.push_back(run.*field);
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void printMedians(const Kind& kind, const std::vector<Run>& runs) {
    printf("| %s | %.0f / %.0f | %.1f | %.0f | %.0f | %.2f |\n", kind.name, medianOf(runs, &Run::begun),
           medianOf(runs, &Run::ended), medianOf(runs, &Run::framesPerSecond), medianOf(runs, &Run::bytesPerFrame),
           medianOf(runs, &Run::bytesPerSecond), medianOf(runs, &Run::cpuPercent));
}

}  // namespace

void pacedThroughPseudoTerminal(const char* launcher) {
    const Kind kinds[] = {
        {"half blocks (no pixels told)", "\x1b[?1;2c", 0},
        {"half blocks (a terminal that never answers)", "", 0},
        {"sixel, 10 x 20 cells", "\x1b[6;20;10t\x1b[?62;4;22c", 0},
        {"kitty, 640 x 480 stretched", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", 0},
        {"sixel, a terminal taking 4 MB/s", "\x1b[6;20;10t\x1b[?62;4;22c", 4e6},
        {"kitty, a terminal taking 4 MB/s", "\x1b_Gi=31;OK\x1b\\\x1b[?62;22c", 4e6},
    };
    std::string folder = makeFolder();
    printf("\nThe paced screensaver end to end: %s in an 80 x 25 pseudo-terminal, the benchmark\n", launcher);
    printf("answering the probe (asked after the first main screen) and taking the output. Escape is\n");
    printf("typed 0.3 s after the answers (goal: the first frame, with the first burst of lines, within\n");
    printf("50 ms; a lone Escape is a key after the 40 ms that tell it from a sequence, longer while an\n");
    printf("answer is still due, as from a terminal that never answers); frames are counted by their\n");
    printf("synchronised-update marks over %d s from 0.3 s later; the launcher's CPU from the\n",
           measuredMilliseconds / 1000);
    printf("scheduler's count in /proc/PID/schedstat (nanoseconds). Each figure is the median of %d\n", rounds);
    printf("rounds, the kinds interleaved. Goals: at most 1.5 %% of a core in half\n");
    printf("blocks and 6 %% with sixel frames; sixel and kitty bytes at most 2 x the least (the\n");
    printf("encoder's table above).\n\n");
    printf("| terminal | Esc to first frame begun / ended (ms) | frames a second | bytes a frame | bytes a second | CPU (%% of a core) |\n");
    printf("|---|---|---|---|---|---|\n");
    const size_t kindCount = sizeof kinds / sizeof kinds[0];
    std::vector<Run> runs[kindCount];
    // Rounds on the outside, so a slow spell of the machine spreads over the kinds instead of
    // falling on one.
    for (int round = 0; round < rounds; ++round)
        for (size_t k = 0; k < kindCount; ++k) runs[k].push_back(measure(launcher, folder, kinds[k]));
    for (size_t k = 0; k < kindCount; ++k) printMedians(kinds[k], runs[k]);
    std::string remove = "rm -rf '" + folder + "'";
    if (system(remove.c_str()) != 0) fprintf(stderr, "could not remove %s\n", folder.c_str());
}
