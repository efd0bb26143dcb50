// What the launcher costs a terminal: measured on the real build/orvikpos in
// a pseudo-terminal, read back by a real terminal emulator, beside a peer
// where one is named. Prints a Markdown table; figures are medians.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/emulator.h"

#ifndef ORVIKPOS_BINARY
#error "ORVIKPOS_BINARY names the launcher to measure"
#endif

extern char** environ;

namespace {

int64_t microsecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

struct Session {
    pid_t pid;
    int master;
    Emulator emulator;
    size_t bytes;
    int64_t started;
    int64_t lastOutput;
    struct rusage usage;  // of the ended process
};

void start(Session& s, const std::vector<std::string>& argv, const std::string& folder) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave;
    if (openpty(&s.master, &slave, nullptr, nullptr, &size) != 0) abort();
    startEmulator(s.emulator, 25, 80);
    s.bytes = 0;
    s.started = microsecondsNow();
    s.pid = fork();
    if (s.pid == 0) {
        setsid();
        ioctl(slave, TIOCSCTTY, 0);
        dup2(slave, 0);
        dup2(slave, 1);
        dup2(slave, 2);
        close(slave);
        close(s.master);
        if (chdir(folder.c_str()) != 0) _exit(126);
        setenv("TERM", "xterm-256color", 1);
        setenv("LC_ALL", "C.UTF-8", 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(slave);
    fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
}

// Reads what has arrived, waiting at most the given time for the first byte.
void pump(Session& s, int milliseconds) {
    struct pollfd output = {s.master, POLLIN, 0};
    if (poll(&output, 1, milliseconds) <= 0) return;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(s.master, buffer, sizeof buffer);
        if (n <= 0) break;
        s.bytes += static_cast<size_t>(n);
        s.lastOutput = microsecondsNow();
        feedEmulator(s.emulator, buffer, static_cast<size_t>(n));
    }
    std::string replies = emulatorReplies(s.emulator);
    if (!replies.empty() && write(s.master, replies.data(), replies.size()) < 0) perror("write");
}

bool shows(Session& s, int row, int column, const std::string& glyphs) {
    return seenGlyphs(s.emulator, row, column, column + static_cast<int>(glyphs.size()) - 1) == glyphs;
}

// Microseconds until the glyphs stand at the place (the arrival of the output that showed them).
int64_t waitFor(Session& s, int row, int column, const std::string& glyphs, int64_t from) {
    int64_t until = microsecondsNow() + 10000000;
    while (!shows(s, row, column, glyphs)) {
        if (microsecondsNow() > until) {
            fprintf(stderr, "timed out waiting for \"%s\" at %d,%d\n", glyphs.c_str(), row, column);
            exit(1);
        }
        pump(s, 50);
    }
    return s.lastOutput - from;
}

void type(Session& s, const std::string& keys) {
    if (write(s.master, keys.data(), keys.size()) < 0) perror("write");
}

// Ends the process and keeps its resource use.
void finish(Session& s, bool kill) {
    if (kill) ::kill(s.pid, SIGKILL);
    int status;
    int64_t until = microsecondsNow() + 5000000;
    while (wait4(s.pid, &status, WNOHANG, &s.usage) == 0) {
        pump(s, 10);
        if (microsecondsNow() > until) ::kill(s.pid, SIGKILL);
    }
    close(s.master);
    stopEmulator(s.emulator);
}

double cpuMicroseconds(const struct rusage& u) {
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e6 + u.ru_utime.tv_usec + u.ru_stime.tv_usec;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string makeFolder() {
    char pattern[] = "/tmp/orvik-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    writeFile(folder + "/folders.dat", "\"\"\r\n\"Main\"\r\n\"Other\"\r\n\"Third\"\r\n");
    std::string line;
    const char* commands[9] = {"true", "", "", "", "", "", "", "", ""};
    const char* names[9] = {"Nothing at all", "Editor", "Mail", "Files", "Shell", "Backup", "Games", "Chess", "Notes"};
    for (int i = 0; i < 18; ++i) line += std::string(i ? "," : "") + "\"" + (i < 9 ? commands[i] : names[i - 9]) + "\"";
    writeFile(folder + "/Main.dat", line + "\r\n");
    writeFile(folder + "/Other.dat", line + "\r\n");
    writeFile(folder + "/Third.dat", line + "\r\n");
    return folder;
}

struct Row {
    std::string figure, ours, peer, ratio, budget;
};

std::string fixed(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

const int runs = 7;

// The main screen is complete when its last line, the directory, is shown.
int64_t startLauncher(Session& s, const std::string& folder) {
    start(s, {ORVIKPOS_BINARY}, folder);
    return waitFor(s, 20, 1, folder, s.started);
}

void firstScreen(const std::string& folder, std::vector<Row>& rows) {
    std::vector<double> ourTimes, ourBytes, peerTimes, peerBytes, ourCpu, peerCpu;
    for (int i = 0; i < runs; ++i) {
        Session s;
        ourTimes.push_back(startLauncher(s, folder) / 1000.0);
        ourBytes.push_back(static_cast<double>(s.bytes));
        finish(s, true);
        Session d;
        start(d, {"/usr/bin/dialog", "--menu", "OrvikPOS", "20", "60", "9", "1", "Nothing at all", "2", "Editor", "3",
                  "Mail", "4", "Files", "5", "Shell", "6", "Backup", "7", "Games", "8", "Chess", "9", "Notes"},
              folder);
        int64_t shown = 0;
        for (int row = 1; row <= 25 && !shown; ++row) (void)row;
        int64_t until = microsecondsNow() + 10000000;
        for (;;) {
            pump(d, 50);
            bool done = false;
            for (int row = 1; row <= 25; ++row)
                done |= seenGlyphs(d.emulator, row, 1, 80).find("<Cancel>") != std::string::npos;
            if (done) break;
            if (microsecondsNow() > until) exit(1);
        }
        shown = d.lastOutput - d.started;
        peerTimes.push_back(shown / 1000.0);
        peerBytes.push_back(static_cast<double>(d.bytes));
        finish(d, true);
    }
    rows.push_back({"first screen: exec to complete screen (ms)", fixed(median(ourTimes), 2),
                    fixed(median(peerTimes), 2), fixed(median(ourTimes) / median(peerTimes), 2),
                    "not slower than the peer"});
    rows.push_back({"first screen: bytes written", fixed(median(ourBytes), 0), fixed(median(peerBytes), 0),
                    fixed(median(ourBytes) / median(peerBytes), 2), "at most 1.5 x 2000 cells = 3000"});
}

// CPU of a run that shows the screen and quits at once: subtracted from the others.
double baselineCpu(const std::string& folder) {
    std::vector<double> cpu;
    for (int i = 0; i < runs; ++i) {
        Session s;
        startLauncher(s, folder);
        type(s, "q");
        finish(s, false);
        cpu.push_back(cpuMicroseconds(s.usage));
    }
    return median(cpu);
}

void idle(const std::string& folder, double baseline, std::vector<Row>& rows) {
    std::vector<double> cpu, bytes;
    for (int i = 0; i < 3; ++i) {
        Session s;
        startLauncher(s, folder);
        pump(s, 1100);  // the first clock tick
        size_t before = s.bytes;
        int64_t from = microsecondsNow();
        while (microsecondsNow() - from < 10000000) pump(s, 100);
        double seconds = (microsecondsNow() - from) / 1e6;
        bytes.push_back((s.bytes - before) / seconds);
        type(s, "q");
        finish(s, false);
        cpu.push_back((cpuMicroseconds(s.usage) - baseline) / (seconds + 1.1) / 1e6 * 100);
    }
    rows.push_back({"idle: CPU over 10 s (% of a core)", fixed(median(cpu), 3), "", "", "under 0.2 %"});
    rows.push_back({"idle: bytes written per second", fixed(median(bytes), 1), "", "", "at most 40"});
}

void keyToScreen(const std::string& folder, double baseline, std::vector<Row>& rows) {
    const int switches = 200;
    std::vector<double> wall, cpu, bytes;
    for (int i = 0; i < 3; ++i) {
        Session s;
        startLauncher(s, folder);
        std::vector<double> times;
        size_t before = s.bytes;
        for (int k = 0; k < switches; ++k) {
            bool other = k % 2 == 0;
            int64_t sent = microsecondsNow();
            type(s, other ? "@" : "!");
            times.push_back(waitFor(s, 6, 46, other ? "Other" : "Main\xC4", sent) / 1000.0);
        }
        bytes.push_back(static_cast<double>(s.bytes - before) / switches);
        wall.push_back(median(times));
        type(s, "q");
        finish(s, false);
        cpu.push_back((cpuMicroseconds(s.usage) - baseline) / switches / 1000.0);
    }
    rows.push_back({"key to screen: \"@\" to the redrawn screen (ms, wall)", fixed(median(wall), 3), "", "", ""});
    rows.push_back({"key to screen: the launcher's own CPU (ms)", fixed(median(cpu), 3), "", "", "under 2 ms"});
    rows.push_back({"key to screen: bytes of the redraw", fixed(median(bytes), 0), "", "", "only changed cells"});
}

double shellAlone() {
    std::vector<double> times;
    for (int i = 0; i < 50; ++i) {
        const char* argv[] = {"/bin/sh", "-c", "true", nullptr};
        int64_t from = microsecondsNow();
        pid_t pid;
        posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
        int status;
        waitpid(pid, &status, 0);
        times.push_back((microsecondsNow() - from) / 1000.0);
    }
    return median(times);
}

void commandRoundTrip(const std::string& folder, std::vector<Row>& rows) {
    std::vector<double> times;
    Session s;
    startLauncher(s, folder);
    for (int k = 0; k < 50; ++k) {
        const char forget[] = "\x1b[20;1H\x1b[2K";  // our view of row 20 only: the repaint must bring it back
        feedEmulator(s.emulator, forget, sizeof forget - 1);
        int64_t sent = microsecondsNow();
        type(s, "1");
        times.push_back(waitFor(s, 20, 1, folder, sent) / 1000.0);
    }
    type(s, "q");
    finish(s, false);
    double sh = shellAlone();
    rows.push_back({"command round trip: \"true\" to the fresh screen (ms)", fixed(median(times), 2),
                    fixed(sh, 2) + " (sh -c true)", "+" + fixed(median(times) - sh, 2) + " ms",
                    "under 5 ms above sh -c true"});
}

}  // namespace

int main(int argc, char** argv) {
    std::string output = argc > 1 ? argv[1] : "";
    std::string folder = makeFolder();
    std::vector<Row> rows;
    firstScreen(folder, rows);
    double baseline = baselineCpu(folder);
    idle(folder, baseline, rows);
    keyToScreen(folder, baseline, rows);
    commandRoundTrip(folder, rows);
    std::string table = "| figure | OrvikPOS | peer | ratio | budget |\n|---|---|---|---|---|\n";
    for (const Row& r : rows)
        table += "| " + r.figure + " | " + r.ours + " | " + r.peer + " | " + r.ratio + " | " + r.budget + " |\n";
    fputs(table.c_str(), stdout);
    if (!output.empty()) writeFile(output, table);
    std::string remove = "rm -rf " + folder;
    return system(remove.c_str()) == 0 ? 0 : 1;
}
