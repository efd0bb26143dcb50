// What the launcher costs a terminal: measured on the real build/orvikpos in
// a pseudo-terminal, read back by a real terminal emulator, beside its peers
// in the same run: dialog --menu and whiptail --menu with the nine names,
// and the anchor, a plain ncurses program that draws the identical main
// screen from the same files (checked cell for cell before any figure is
// taken). Peers are interleaved with the launcher, run by run or key by
// key, and each process's CPU is its own, read from /proc. Prints Markdown
// tables; figures are medians. Exits 1, saying why, when the launcher
// cannot be measured or the anchor's screen is not the launcher's; a peer
// that cannot run is named and left out.
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "e2e/emulator.h"
#include "platform/posix/graphics/replies.h"

#ifndef ORVIKPOS_BINARY
#error "ORVIKPOS_BINARY names the launcher to measure"
#endif
#ifndef ANCHOR_BINARY
#error "ANCHOR_BINARY names the ncurses anchor"
#endif

extern char** environ;

namespace {

int64_t microsecondsNow() {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

// One program measured: how it starts and how its screen is known to be complete.
struct Program {
    std::string name;
    std::vector<std::string> argv;
    bool menu;  // a dialog-style menu: complete when its Cancel button shows; else the main screen's directory line
    std::vector<std::string> environment;  // more entries, NAME=value
    std::string missing;                   // why it cannot run here; "" when it can
};

struct Session {
    const Program* program;
    pid_t pid;
    int master;
    Emulator emulator;
    std::string written;
    int64_t started;
    int64_t lastOutput;
};

void start(Session& s, const Program& p, const std::string& folder) {
    struct winsize size = {};
    size.ws_row = 25;
    size.ws_col = 80;
    int slave;
    if (openpty(&s.master, &slave, nullptr, nullptr, &size) != 0) abort();
    startEmulator(s.emulator, 25, 80);
    s.program = &p;
    s.written.clear();
    s.started = microsecondsNow();
    s.lastOutput = s.started;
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
        unsetenv("COLORTERM");  // the same colour depth for every program, whatever the shell that started this has
        unsetenv("COMSPEC");
        for (const std::string& entry : p.environment) putenv(const_cast<char*>(entry.c_str()));
        std::vector<char*> args;
        for (const std::string& a : p.argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execv(args[0], args.data());
        _exit(127);
    }
    close(slave);
    fcntl(s.master, F_SETFL, fcntl(s.master, F_GETFL) | O_NONBLOCK);
}

// Takes in what has come, and answers the queries in it as the emulator does.
void takeIn(Session& s) {
    char buffer[65536];
    for (;;) {
        ssize_t n = read(s.master, buffer, sizeof buffer);
        if (n <= 0) break;
        s.written.append(buffer, static_cast<size_t>(n));
        s.lastOutput = microsecondsNow();
        feedEmulator(s.emulator, buffer, static_cast<size_t>(n));
    }
    std::string replies = emulatorReplies(s.emulator);
    if (!replies.empty() && write(s.master, replies.data(), replies.size()) < 0) perror("write");
}

// Reads what has arrived, waiting at most the given time for the first byte.
void pump(Session& s, int milliseconds) {
    struct pollfd output = {s.master, POLLIN, 0};
    if (poll(&output, 1, milliseconds) > 0) takeIn(s);
}

// Serves every session for the given time, as a terminal would.
void pumpAll(std::vector<Session>& sessions, int milliseconds) {
    int64_t until = microsecondsNow() + milliseconds * 1000;
    for (int64_t now; (now = microsecondsNow()) < until;) {
        std::vector<struct pollfd> outputs;
        for (Session& s : sessions) outputs.push_back({s.master, POLLIN, 0});
        if (poll(outputs.data(), outputs.size(), static_cast<int>((until - now) / 1000) + 1) <= 0) continue;
        for (size_t i = 0; i < sessions.size(); ++i)
            if (outputs[i].revents != 0) takeIn(sessions[i]);
    }
}

bool shows(Session& s, int row, int column, const std::string& glyphs) {
    return seenGlyphs(s.emulator, row, column, column + static_cast<int>(glyphs.size()) - 1) == glyphs;
}

// Microseconds until the glyphs stand at the place (the arrival of the output that showed them).
int64_t waitFor(Session& s, int row, int column, const std::string& glyphs, int64_t from) {
    int64_t until = microsecondsNow() + 10000000;
    while (!shows(s, row, column, glyphs)) {
        if (microsecondsNow() > until) {
            fprintf(stderr, "%s: timed out waiting for \"%s\" at %d,%d\n", s.program->name.c_str(), glyphs.c_str(),
                    row, column);
            exit(1);
        }
        pump(s, 50);
    }
    return s.lastOutput - from;
}

void type(Session& s, const std::string& keys) {
    if (write(s.master, keys.data(), keys.size()) < 0) perror("write");
}

void finish(Session& s, bool kill) {
    if (kill) ::kill(s.pid, SIGKILL);
    int status;
    int64_t until = microsecondsNow() + 5000000;
    while (waitpid(s.pid, &status, WNOHANG) == 0) {
        pump(s, 10);
        if (microsecondsNow() > until) ::kill(s.pid, SIGKILL);
    }
    close(s.master);
    stopEmulator(s.emulator);
}

// The process's own time on a processor so far, in microseconds: the run
// time of /proc/PID/schedstat, the scheduler's count in nanoseconds (the
// utime and stime of /proc/PID/stat are the same time in 10 ms ticks, too
// coarse for a millisecond over ten seconds). Its one thread: none of the
// programs starts another.
double cpuMicroseconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = -1;
    in >> nanoseconds;
    if (nanoseconds < 0) {
        fprintf(stderr, "/proc/%d/schedstat cannot be read\n", int(pid));
        exit(1);
    }
    return nanoseconds / 1000;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// The nine names of the main folder, and of the peers' menus.
const char* const shortcutNames[9] = {"Nothing at all", "Editor", "Mail", "Files", "Shell",
                                      "Backup", "Games", "Chess", "Notes"};

std::string quotedLine(const std::vector<std::string>& items) {
    std::string line;
    for (size_t i = 0; i < items.size(); ++i) line += std::string(i ? "," : "") + "\"" + items[i] + "\"";
    return line + "\r\n";
}

// A shortcut file's line: the first command true, the others empty.
std::string shortcutLine(const char* const (&names)[9]) {
    std::vector<std::string> items = {"true", "", "", "", "", "", "", "", ""};
    for (const char* name : names) items.push_back(name);
    return quotedLine(items);
}

std::string makeFolder() {
    char pattern[] = "/tmp/orvik-bench-XXXXXX";
    std::string folder = mkdtemp(pattern);
    writeFile(folder + "/folders.dat", "\"\"\r\n\"Main\"\r\n\"Other\"\r\n\"Third\"\r\n");
    std::string line = shortcutLine(shortcutNames);
    writeFile(folder + "/Main.dat", line);
    writeFile(folder + "/Other.dat", line);
    writeFile(folder + "/Third.dat", line);
    return folder;
}

std::string fixed(double value, int decimals) {
    char text[64];
    snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// A field of /proc/PID/status ("VmHWM:", "voluntary_ctxt_switches:"), its number.
long procStatus(pid_t pid, const char* field) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.compare(0, strlen(field), field) == 0) return atol(line.c_str() + strlen(field));
    return -1;
}

// Each wait that ended is a voluntary context switch; being preempted is none.
long wakeups(pid_t pid) { return procStatus(pid, "voluntary_ctxt_switches:"); }

Program program(const std::string& name, const std::vector<std::string>& argv, bool menu) {
    Program p{name, argv, menu, {}, ""};
    if (access(argv[0].c_str(), X_OK) != 0)
        p.missing = name + ": " + argv[0] + " is missing (Debian package " + name.substr(0, name.find(' ')) + ")";
    return p;
}

std::vector<std::string> menuArguments(const std::string& binary) {
    std::vector<std::string> argv = {binary, "--menu", "OrvikPOS", "20", "60", "9"};
    for (int k = 0; k < 9; ++k) {
        argv.push_back(std::to_string(k + 1));
        argv.push_back(shortcutNames[k]);
    }
    return argv;
}

bool menuShown(Session& s) {
    for (int row = 1; row <= 25; ++row)
        if (seenGlyphs(s.emulator, row, 1, 80).find("Cancel") != std::string::npos) return true;
    return false;
}

// Microseconds from exec to the output that completed the screen.
int64_t startProgram(Session& s, const Program& p, const std::string& folder) {
    start(s, p, folder);
    if (!p.menu) return waitFor(s, 20, 1, folder, s.started);
    int64_t until = microsecondsNow() + 10000000;
    while (!menuShown(s)) {
        if (microsecondsNow() > until) {
            fprintf(stderr, "%s never showed its menu\n", p.name.c_str());
            exit(1);
        }
        pump(s, 50);
    }
    return s.lastOutput - s.started;
}

// More than a clock tick's output has come since the key and then stopped
// for a while: the screen has settled.
int64_t waitForQuiet(Session& s, size_t bytesBefore, int64_t from) {
    int64_t until = microsecondsNow() + 20000000;
    while (s.written.size() < bytesBefore + 200 || microsecondsNow() - s.lastOutput < 50000) {
        if (microsecondsNow() > until) {
            fprintf(stderr, "%s: the screen never settled\n", s.program->name.c_str());
            exit(1);
        }
        pump(s, 10);
    }
    return s.lastOutput - from;
}

// The launcher's probe, as far as its first screen's output holds it: each
// query of it that was sent, in the order of the probe.
std::string probeSent(const std::string& written) {
    std::string queries = std::string(kittyGraphicsQuery) + graphicsProbe, sent;
    for (size_t at = 0; at < queries.size();) {
        size_t next = queries.find('\x1b', at + 1);
        if (next == std::string::npos) next = queries.size();
        if (queries.compare(at, 2, "\x1b\\") == 0) next = queries.find('\x1b', at + 2);  // a string's terminator
        if (next == std::string::npos) next = queries.size();
        std::string query = queries.substr(at, next - at);
        if (written.find(query) != std::string::npos) sent += query;
        at = next;
    }
    return sent;
}

// ---- The anchor's screen against the launcher's ----

std::string describe(const SeenCell& c) {
    char text[48];
    snprintf(text, sizeof text, "'%c' (%d) %d on %d", c.glyph >= 32 && c.glyph < 127 ? c.glyph : '?', c.glyph,
             c.foreground, c.background);
    return text;
}

// Every cell alike: the glyph, its colours, and whether they came exact; a
// blank's foreground cannot be seen and is left out, as are the clock's
// digits (the two may tick apart).
std::vector<std::string> screenDifferences(const Emulator& ours, const Emulator& theirs) {
    std::vector<std::string> found;
    for (int row = 1; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) {
            SeenCell a = seenCell(ours, row, column), b = seenCell(theirs, row, column);
            bool blank = a.glyph == ' ' && b.glyph == ' ';
            bool clockDigit = row == 1 && column <= 8 && a.glyph >= '0' && a.glyph <= '9' && b.glyph >= '0' &&
                              b.glyph <= '9';
            if ((a.glyph == b.glyph || clockDigit) && a.background == b.background &&
                (blank || a.foreground == b.foreground) && a.exactColour == b.exactColour)
                continue;
            found.push_back(std::to_string(row) + "," + std::to_string(column) + ": launcher " + describe(a) +
                            ", anchor " + describe(b));
        }
    return found;
}

void settle(Session& s) {
    while (microsecondsNow() - s.lastOutput < 150000) pump(s, 20);
}

// The first screen and a folder switch to other names, each side by side.
void checkAnchorScreen(const Program& ours, const Program& anchor, const std::string& folder) {
    Session a, b;
    startProgram(a, ours, folder);
    startProgram(b, anchor, folder);
    for (const char* key : {"", "@", "!"}) {
        if (*key != 0) {
            type(a, key);
            type(b, key);
        }
        settle(a);
        settle(b);
        std::vector<std::string> found = screenDifferences(a.emulator, b.emulator);
        if (!found.empty()) {
            fprintf(stderr, "the anchor's screen%s%s is not the launcher's: %zu cells differ\n", *key ? " after " : "",
                    key, found.size());
            for (size_t i = 0; i < found.size() && i < 30; ++i) fprintf(stderr, "  %s\n", found[i].c_str());
            exit(1);
        }
    }
    type(a, "q");
    type(b, "q");
    finish(a, false);
    finish(b, false);
}

// ---- Figures ----

const int runs = 9;

struct StartFigures {
    double milliseconds, bytes, cpu;  // cpu: microseconds from exec to the complete screen
    long peakKiB;
};

// Each program once a round, in turn, for the given rounds.
std::vector<StartFigures> firstScreens(const std::vector<const Program*>& programs, const std::string& folder,
                                       int rounds) {
    std::vector<std::vector<double>> times(programs.size()), bytes(programs.size()), cpu(programs.size()),
        peak(programs.size());
    for (int round = 0; round < rounds; ++round)
        for (size_t i = 0; i < programs.size(); ++i) {
            Session s;
            times[i].push_back(startProgram(s, *programs[i], folder) / 1000.0);
            bytes[i].push_back(static_cast<double>(s.written.size()));
            cpu[i].push_back(cpuMicroseconds(s.pid));
            pump(s, 20);
            peak[i].push_back(static_cast<double>(procStatus(s.pid, "VmHWM:")));
            finish(s, true);
        }
    std::vector<StartFigures> figures;
    for (size_t i = 0; i < programs.size(); ++i)
        figures.push_back({median(times[i]), median(bytes[i]), median(cpu[i]), static_cast<long>(median(peak[i]))});
    return figures;
}

struct IdleFigures {
    double cpuPercent, bytesPerSecond, wakeupsPerSecond;
    long peakKiB;
};

// Every program started side by side and left alone for ten seconds after
// its first clock tick, each one's own CPU, output and wake-ups over the
// same window; the given rounds of that.
std::vector<IdleFigures> idle(const std::vector<const Program*>& programs, const std::string& folder, int rounds) {
    std::vector<std::vector<double>> cpu(programs.size()), bytes(programs.size()), wakes(programs.size()),
        peak(programs.size());
    for (int round = 0; round < rounds; ++round) {
        std::vector<Session> sessions(programs.size());
        for (size_t i = 0; i < programs.size(); ++i) startProgram(sessions[i], *programs[i], folder);
        pumpAll(sessions, 1100);
        std::vector<double> cpuBefore, bytesBefore, wakesBefore;
        for (Session& s : sessions) {
            cpuBefore.push_back(cpuMicroseconds(s.pid));
            bytesBefore.push_back(static_cast<double>(s.written.size()));
            wakesBefore.push_back(static_cast<double>(wakeups(s.pid)));
        }
        int64_t from = microsecondsNow();
        pumpAll(sessions, 10000);
        double seconds = (microsecondsNow() - from) / 1e6;
        for (size_t i = 0; i < sessions.size(); ++i) {
            Session& s = sessions[i];
            cpu[i].push_back((cpuMicroseconds(s.pid) - cpuBefore[i]) / 1e6 / seconds * 100);
            bytes[i].push_back((s.written.size() - bytesBefore[i]) / seconds);
            wakes[i].push_back((wakeups(s.pid) - wakesBefore[i]) / seconds);
            peak[i].push_back(static_cast<double>(procStatus(s.pid, "VmHWM:")));
        }
        for (Session& s : sessions) finish(s, true);
    }
    std::vector<IdleFigures> figures;
    for (size_t i = 0; i < programs.size(); ++i)
        figures.push_back({median(cpu[i]), median(bytes[i]), median(wakes[i]), static_cast<long>(median(peak[i]))});
    return figures;
}

struct SwitchFigures {
    double wallMs, cpuMs, bytes;  // a switch's
};

// How the screen shows that the switch is done: the folder's name in the box, or output that stopped.
enum SwitchSeen { byFolderName, bySettling };

// Folder keys back and forth, to each program in turn, key by key; the CPU
// is each process's own from the first key to the last screen.
std::vector<SwitchFigures> folderSwitches(const std::vector<const Program*>& programs, const std::string& folder,
                                          const char* first, const char* second, SwitchSeen seen, int switches) {
    std::vector<Session> sessions(programs.size());
    for (size_t i = 0; i < programs.size(); ++i) startProgram(sessions[i], *programs[i], folder);
    pumpAll(sessions, 100);
    std::vector<std::vector<double>> times(programs.size());
    std::vector<double> cpuBefore, bytesBefore;
    for (Session& s : sessions) {
        cpuBefore.push_back(cpuMicroseconds(s.pid));
        bytesBefore.push_back(static_cast<double>(s.written.size()));
    }
    for (int k = 0; k < switches; ++k) {
        bool other = k % 2 == 0;
        for (size_t i = 0; i < sessions.size(); ++i) {
            Session& s = sessions[i];
            int64_t sent = microsecondsNow();
            size_t before = s.written.size();
            type(s, other ? "@" : "!");
            int64_t wall = seen == byFolderName ? waitFor(s, 6, 46, other ? second : first, sent)
                                                : waitForQuiet(s, before, sent);
            times[i].push_back(wall / 1000.0);
        }
    }
    std::vector<SwitchFigures> figures;
    for (size_t i = 0; i < sessions.size(); ++i) {
        Session& s = sessions[i];
        figures.push_back({median(times[i]), (cpuMicroseconds(s.pid) - cpuBefore[i]) / 1000 / switches,
                           (s.written.size() - bytesBefore[i]) / switches});
        type(s, "q");
        finish(s, false);
    }
    return figures;
}

// Key 1 (the command true) to the fresh screen, to each program in turn,
// and `sh -c true` alone between them; milliseconds, the last one sh's.
std::vector<double> commandRoundTrips(const std::vector<const Program*>& programs, const std::string& folder,
                                      int rounds) {
    std::vector<Session> sessions(programs.size());
    for (size_t i = 0; i < programs.size(); ++i) startProgram(sessions[i], *programs[i], folder);
    pumpAll(sessions, 100);
    std::vector<std::vector<double>> times(programs.size() + 1);
    for (int round = 0; round < rounds; ++round) {
        for (size_t i = 0; i < sessions.size(); ++i) {
            Session& s = sessions[i];
            const char forget[] = "\x1b[20;1H\x1b[2K";  // our view of row 20 only: the repaint must bring it back
            feedEmulator(s.emulator, forget, sizeof forget - 1);
            int64_t sent = microsecondsNow();
            type(s, "1");
            times[i].push_back(waitFor(s, 20, 1, folder, sent) / 1000.0);
            pump(s, 5);
        }
        const char* argv[] = {"/bin/sh", "-c", "true", nullptr};
        int64_t from = microsecondsNow();
        pid_t pid;
        posix_spawn(&pid, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ);
        int status;
        waitpid(pid, &status, 0);
        times.back().push_back((microsecondsNow() - from) / 1000.0);
    }
    for (Session& s : sessions) {
        type(s, "q");
        finish(s, false);
    }
    std::vector<double> medians;
    for (const std::vector<double>& t : times) medians.push_back(median(t));
    return medians;
}

struct SaverFigures {
    double bytesPerSecond, cpuPercent;
};

// The screensaver in half blocks (the emulator tells of no pixels): Esc
// once the probe is answered, then its output and the process's own CPU
// over 3 s from half a second on.
SaverFigures screensaver(const Program& p, const std::string& folder) {
    Session s;
    startProgram(s, p, folder);
    pump(s, 300);
    settle(s);
    type(s, "\x1b");
    int64_t typed = microsecondsNow();
    while (microsecondsNow() - typed < 500000) pump(s, 50);
    size_t before = s.written.size();
    double cpuBefore = cpuMicroseconds(s.pid);
    int64_t from = microsecondsNow();
    while (microsecondsNow() - from < 3000000) pump(s, 50);
    double seconds = (microsecondsNow() - from) / 1e6;
    SaverFigures f = {(s.written.size() - before) / seconds, (cpuMicroseconds(s.pid) - cpuBefore) / 1e4 / seconds};
    finish(s, true);
    return f;
}

// Folders for the large files: Big and Bigger with nine names of 1 MB each,
// different in each folder, and Huge with 18 items of 0.95 MB (17 MB).
std::string makeLargeFolder() {
    char pattern[] = "/tmp/orvik-bench-large-XXXXXX";
    std::string folder = mkdtemp(pattern);
    writeFile(folder + "/folders.dat", "\"\"\r\n\"Big\"\r\n\"Bigger\"\r\n\"Huge\"\r\n");
    for (const char* name : {"Big", "Bigger"}) {
        std::vector<std::string> items(9, "true");
        for (int k = 0; k < 9; ++k) {
            std::string text(1 << 20, ' ');
            for (size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('A' + (i * 7 + k + name[3]) % 26);
            items.push_back(text);
        }
        writeFile(folder + "/" + name + ".dat", quotedLine(items));
    }
    std::vector<std::string> items;
    for (int k = 0; k < 18; ++k) items.push_back(std::string(950000, static_cast<char>('a' + k)));
    writeFile(folder + "/Huge.dat", quotedLine(items));
    return folder;
}

// The second folder's names made different from the first's.
void giveOtherNames(const std::string& folder) {
    const char* const names[9] = {"Spreadsheet", "Paint", "News", "Terminal", "Archive", "Music", "Puzzle", "Calendar", "Tasks"};
    writeFile(folder + "/Other.dat", shortcutLine(names));
}

// A folder with 200 000 other files beside the launcher's, as a crowded
// download or mail folder holds.
std::string makeCrowdedFolder(int others) {
    std::string folder = makeFolder();
    giveOtherNames(folder);
    for (int k = 0; k < others; ++k) {
        int file = open((folder + "/other-" + std::to_string(k) + ".txt").c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        if (file >= 0) close(file);
    }
    return folder;
}

std::string table(const std::vector<std::string>& header, const std::vector<std::vector<std::string>>& rows) {
    std::string text = "|";
    for (const std::string& h : header) text += " " + h + " |";
    text += "\n|";
    for (size_t i = 0; i < header.size(); ++i) text += "---|";
    text += "\n";
    for (const auto& row : rows) {
        text += "|";
        for (const std::string& cell : row) text += " " + cell + " |";
        text += "\n";
    }
    return text;
}

std::string ratio(double ours, double peer) { return peer > 0 ? fixed(ours / peer, 2) : ""; }

// "holds" or "does not hold", for a goal's column.
std::string verdict(bool holds) { return holds ? "holds" : "**does not hold**"; }

}  // namespace

// With --check-anchor only the anchor's screen is checked.
int main(int argc, char** argv) {
    bool checkOnly = argc > 1 && strcmp(argv[1], "--check-anchor") == 0;
    if (access(ORVIKPOS_BINARY, X_OK) != 0 || access(ANCHOR_BINARY, X_OK) != 0) {
        fprintf(stderr, "build %s and %s first (make bench does)\n", ORVIKPOS_BINARY, ANCHOR_BINARY);
        return 1;
    }
    std::string folder = makeFolder();
    Program ours = program("OrvikPOS", {ORVIKPOS_BINARY}, false);
    Program anchor = program("anchor", {ANCHOR_BINARY}, false);
    {
        Session s;
        startProgram(s, ours, folder);
        settle(s);
        std::string probe = probeSent(s.written);
        finish(s, true);
        if (!probe.empty()) anchor.environment.push_back("ORVIK_ANCHOR_PROBE=" + probe);
    }
    giveOtherNames(folder);
    checkAnchorScreen(ours, anchor, folder);
    if (checkOnly) return system(("rm -rf " + folder).c_str()) == 0 ? 0 : 1;
    writeFile(folder + "/Other.dat", shortcutLine(shortcutNames));
    std::vector<Program> menus = {program("dialog --menu", menuArguments("/usr/bin/dialog"), true),
                                  program("whiptail --menu", menuArguments("/usr/bin/whiptail"), true)};
    std::string out = "The anchor's screen is the launcher's, cell for cell (glyphs and colours; the first screen "
                      "and two folder switches), checked before the figures. It also sends the " +
                      std::to_string(anchor.environment.empty() ? 0 : anchor.environment[0].size() - 19) +
                      " bytes of the graphics probe that the launcher sent with its first screen.\n\n";
    std::vector<const Program*> programs = {&ours, &anchor};
    for (const Program& p : menus) {
        if (p.missing.empty()) programs.push_back(&p);
        else out += "Left out: " + p.missing + ".\n\n";
    }

    // Start-up, memory and idle, each program the same way, in turn.
    std::vector<std::string> header = {"figure"};
    for (const Program* p : programs) header.push_back(p->name);
    header.push_back("goal");
    std::vector<StartFigures> starts = firstScreens(programs, folder, runs);
    std::vector<IdleFigures> idles = idle(programs, folder, 3);
    std::vector<std::vector<std::string>> rows(7);
    rows[0] = {"first screen: exec to complete screen (ms)"};
    rows[1] = {"first screen: bytes written"};
    rows[2] = {"peak memory after 10 s idle: VmHWM (KiB)"};
    rows[3] = {"idle: CPU over 10 s (% of a core)"};
    rows[4] = {"idle: bytes written a second"};
    rows[5] = {"idle: wake-ups a second (voluntary context switches)"};
    rows[6] = {"start-up CPU, exec to complete screen (ms)"};
    for (size_t i = 0; i < programs.size(); ++i) {
        rows[0].push_back(fixed(starts[i].milliseconds, 2));
        rows[1].push_back(fixed(starts[i].bytes, 0));
        rows[2].push_back(std::to_string(idles[i].peakKiB));
        rows[3].push_back(fixed(idles[i].cpuPercent, 3));
        rows[4].push_back(fixed(idles[i].bytesPerSecond, 1));
        rows[5].push_back(fixed(idles[i].wakeupsPerSecond, 1));
        rows[6].push_back(fixed(starts[i].cpu / 1000, 2));
    }
    double startRatio = starts[0].milliseconds / starts[1].milliseconds;
    std::vector<std::string> goals = {
        "at most 0.8 x the anchor: " + fixed(startRatio, 2) + " x, " + verdict(startRatio <= 0.8),
        "at most 1300: " + verdict(starts[0].bytes <= 1300),
        "",
        "under 0.2 %: " + verdict(idles[0].cpuPercent < 0.2),
        "at most 40 (the clock digits): " + verdict(idles[0].bytesPerSecond <= 40),
        "1 (the clock's second) is the limit",
        ""};
    for (int r = 0; r < 7; ++r) rows[r].push_back(goals[r]);
    out += "### Start-up, memory and idle\n\nFirst screens: " + std::to_string(runs) +
           " rounds, each program once a round in turn. Idle: all of them side by side over the same 10 s after "
           "their first clock tick, each process's own CPU from /proc, 3 rounds.\n\n" +
           table(header, rows);

    // Folder switches: the second folder's names the same as the first's, or different.
    const int switches = 200;
    SwitchFigures same = folderSwitches({&ours}, folder, "Main\xC4", "Other", byFolderName, switches)[0];
    giveOtherNames(folder);
    std::vector<SwitchFigures> different =
        folderSwitches({&ours, &anchor}, folder, "Main\xC4", "Other", byFolderName, switches);
    const int crowd = 200000;
    std::string crowded = makeCrowdedFolder(crowd);
    StartFigures crowdedStart = firstScreens({&ours}, crowded, 3)[0];
    SwitchFigures ourCrowded = folderSwitches({&ours}, crowded, "Main\xC4", "Other", byFolderName, switches)[0];
    auto switchRow = [](const std::string& name, const SwitchFigures& f) {
        return std::vector<std::string>{name, fixed(f.wallMs, 3), fixed(f.cpuMs, 3), fixed(f.bytes, 0)};
    };
    std::vector<std::vector<std::string>> switchRows = {
        switchRow("OrvikPOS, the same names in both folders", same),
        switchRow("OrvikPOS, different names", different[0]),
        switchRow("anchor, different names (its keys between the launcher's)", different[1]),
        switchRow("OrvikPOS, different names, 200 000 other files in the folder", ourCrowded),
    };
    out += "\n### A folder key to the redrawn screen (" + std::to_string(switches) +
           " switches; CPU is the process's own from the first key to the last screen; goal: under 2 ms of CPU, "
           "only the changed cells)\n\n" +
           table({"run", "key to screen, wall (ms)", "CPU a switch (ms)", "bytes a switch"}, switchRows) +
           "\nIn the folder of " + std::to_string(crowd) + " other files the first screen takes " +
           fixed(crowdedStart.milliseconds, 1) + " ms (" + fixed(starts[0].milliseconds, 1) +
           " ms without them): start-up alone looks for the temporary files of killed saves.\n";

    // Large files: nine names of 1 MB, and 17 MB of items.
    std::string large = makeLargeFolder();
    std::vector<StartFigures> big = firstScreens({&ours, &anchor}, large, 5);
    std::vector<SwitchFigures> bigSwitch = folderSwitches({&ours, &anchor}, large, "", "", bySettling, 10);
    // The Huge folder first: its file becomes the first folder's.
    std::string hugeFolder = makeLargeFolder();
    writeFile(hugeFolder + "/folders.dat", "\"\"\r\n\"Huge\"\r\n\"Big\"\r\n\"Bigger\"\r\n");
    std::vector<StartFigures> huge = firstScreens({&ours, &anchor}, hugeFolder, 5);
    double bigRatio = big[0].milliseconds / big[1].milliseconds;
    std::vector<std::vector<std::string>> largeRows = {
        {"first screen, nine 1 MB names (ms)", fixed(big[0].milliseconds, 1), fixed(big[1].milliseconds, 1),
         fixed(bigRatio, 2), "at most 1.5 x the anchor: " + verdict(bigRatio <= 1.5)},
        {"folder switch between different 1 MB names (ms)", fixed(bigSwitch[0].wallMs, 1),
         fixed(bigSwitch[1].wallMs, 1), ratio(bigSwitch[0].wallMs, bigSwitch[1].wallMs), "within 3 x the anchor"},
        {"first screen, 18 items of 0.95 MB, a 17 MB file (ms)", fixed(huge[0].milliseconds, 1),
         fixed(huge[1].milliseconds, 1), ratio(huge[0].milliseconds, huge[1].milliseconds), ""},
        {"peak memory, nine 1 MB names: VmHWM (KiB)", std::to_string(big[0].peakKiB), std::to_string(big[1].peakKiB),
         "", "the names held, and about twice the largest item"},
        {"peak memory, 17 MB file: VmHWM (KiB)", std::to_string(huge[0].peakKiB), std::to_string(huge[1].peakKiB), "",
         "the items held (16 700 KiB), and about twice the largest item"},
    };
    out += "\n### Large files (the anchor cuts names to their room as it reads them; interleaved with the "
           "launcher)\n\n" +
           table({"figure", "OrvikPOS", "anchor", "ratio", "goal"}, largeRows);

    std::vector<double> trips = commandRoundTrips({&ours, &anchor}, folder, 50);
    out += "\n### A shortcut running `true` through /bin/sh, key to the fresh screen (50 rounds: the launcher, the "
           "anchor, `sh -c true` alone, in turn)\n\n" +
           table({"OrvikPOS (ms)", "anchor (ms)", "sh -c true alone (ms)", "OrvikPOS above sh", "anchor above sh",
                  "goal"},
                 {{fixed(trips[0], 2), fixed(trips[1], 2), fixed(trips[2], 2), "+" + fixed(trips[0] - trips[2], 2),
                   "+" + fixed(trips[1] - trips[2], 2),
                   "at most the anchor's: " + verdict(trips[0] <= trips[1])}});
    // The screensaver's half blocks by the colours the terminal has.
    struct {
        const char* mode;
        std::vector<std::string> environment;
    } depths[4] = {{"8 colours (TERM=xterm)", {"TERM=xterm"}},
                   {"16 colours (TERM=xterm-16color)", {"TERM=xterm-16color"}},
                   {"256 colours (TERM=xterm-256color)", {}},
                   {"direct colour (COLORTERM=truecolor)", {"COLORTERM=truecolor"}}};
    std::vector<std::vector<std::string>> saverRows;
    for (const auto& depth : depths) {
        Program p = ours;
        p.environment = depth.environment;
        SaverFigures f = screensaver(p, folder);
        saverRows.push_back({depth.mode, fixed(f.bytesPerSecond / 1e6, 2), fixed(f.cpuPercent, 1)});
    }
    out += "\n### The screensaver in half blocks by colour mode (3 s from 0.5 s after Esc; the process's own CPU)\n\n" +
           table({"colours", "MB a second", "CPU (% of a core)"}, saverRows);
    fputs(out.c_str(), stdout);
    std::string remove = "rm -rf " + folder + " " + large + " " + hugeFolder + " " + crowded;
    return system(remove.c_str()) == 0 ? 0 : 1;
}
