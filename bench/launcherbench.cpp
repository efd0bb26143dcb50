// What the launcher costs a terminal: measured on the real build/orvikpos in
// a pseudo-terminal, read back by a real terminal emulator, beside its peers
// in the same run: dialog --menu and whiptail --menu with the nine names,
// and the anchor, a plain ncurses program of about a hundred lines that
// draws the same main screen from the same files. Prints Markdown tables;
// figures are medians. Exits 1, saying why, when the launcher cannot be
// measured; a peer that cannot run is named and left out.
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

// One program measured: how it starts and how its screen is known to be complete.
struct Program {
    std::string name;
    std::vector<std::string> argv;
    bool menu;  // a dialog-style menu: complete when its Cancel button shows; else the main screen's directory line
    std::string missing;  // why it cannot run here; "" when it can
};

Program program(const std::string& name, const std::vector<std::string>& argv, bool menu) {
    Program p{name, argv, menu, ""};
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
    start(s, p.argv, folder);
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
    while (s.bytes < bytesBefore + 200 || microsecondsNow() - s.lastOutput < 50000) {
        if (microsecondsNow() > until) {
            fprintf(stderr, "the screen never settled\n");
            exit(1);
        }
        pump(s, 10);
    }
    return s.lastOutput - from;
}

const int runs = 7;

struct StartFigures {
    double milliseconds, bytes, cpu;  // cpu: microseconds from exec to the complete screen and the kill
    long peakKiB;
};

StartFigures firstScreen(const Program& p, const std::string& folder, int count = runs) {
    std::vector<double> times, bytes, cpu, peak;
    for (int i = 0; i < count; ++i) {
        Session s;
        times.push_back(startProgram(s, p, folder) / 1000.0);
        bytes.push_back(static_cast<double>(s.bytes));
        pump(s, 20);
        peak.push_back(static_cast<double>(procStatus(s.pid, "VmHWM:")));
        finish(s, true);
        cpu.push_back(cpuMicroseconds(s.usage));
    }
    return {median(times), median(bytes), median(cpu), static_cast<long>(median(peak))};
}

struct IdleFigures {
    double cpuPercent, bytesPerSecond, wakeupsPerSecond;
    long peakKiB;
};

// Ten seconds of nothing after the first clock tick; the start-up's CPU subtracted.
IdleFigures idleFor(const Program& p, const std::string& folder, double startCpu, int count) {
    std::vector<double> cpu, bytes, wakes, peak;
    for (int i = 0; i < count; ++i) {
        Session s;
        startProgram(s, p, folder);
        pump(s, 1100);
        size_t before = s.bytes;
        long wakesBefore = wakeups(s.pid);
        int64_t from = microsecondsNow();
        while (microsecondsNow() - from < 10000000) pump(s, 100);
        double seconds = (microsecondsNow() - from) / 1e6;
        bytes.push_back((s.bytes - before) / seconds);
        wakes.push_back((wakeups(s.pid) - wakesBefore) / seconds);
        peak.push_back(static_cast<double>(procStatus(s.pid, "VmHWM:")));
        finish(s, true);
        cpu.push_back((cpuMicroseconds(s.usage) - startCpu) / (seconds + 1.1) / 1e6 * 100);
    }
    return {median(cpu), median(bytes), median(wakes), static_cast<long>(median(peak))};
}

struct SwitchFigures {
    double wallMs, cpuMs, bytes;
};

// Folder keys back and forth; 'names' tells how the screen shows that the switch is done.
enum SwitchSeen { byFolderName, bySettling };

SwitchFigures folderSwitches(const Program& p, const std::string& folder, const char* first, const char* second,
                             SwitchSeen seen, int switches) {
    Session s;
    startProgram(s, p, folder);
    pump(s, 100);
    std::vector<double> times;
    size_t before = s.bytes;
    for (int k = 0; k < switches; ++k) {
        bool other = k % 2 == 0;
        int64_t sent = microsecondsNow();
        size_t bytesBefore = s.bytes;
        type(s, other ? "@" : "!");
        if (seen == byFolderName) {
            times.push_back(waitFor(s, 6, 46, other ? second : first, sent) / 1000.0);
        } else {
            times.push_back(waitForQuiet(s, bytesBefore, sent) / 1000.0);
        }
    }
    double bytes = static_cast<double>(s.bytes - before) / switches;
    type(s, "q");
    finish(s, false);
    return {median(times), cpuMicroseconds(s.usage) / 1000.0, bytes};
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

double commandRoundTrip(const Program& ours, const std::string& folder) {
    std::vector<double> times;
    Session s;
    startProgram(s, ours, folder);
    for (int k = 0; k < 50; ++k) {
        const char forget[] = "\x1b[20;1H\x1b[2K";  // our view of row 20 only: the repaint must bring it back
        feedEmulator(s.emulator, forget, sizeof forget - 1);
        int64_t sent = microsecondsNow();
        type(s, "1");
        times.push_back(waitFor(s, 20, 1, folder, sent) / 1000.0);
    }
    type(s, "q");
    finish(s, false);
    return median(times);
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

}  // namespace

int main() {
    if (access(ORVIKPOS_BINARY, X_OK) != 0 || access(ANCHOR_BINARY, X_OK) != 0) {
        fprintf(stderr, "build %s and %s first (make bench does)\n", ORVIKPOS_BINARY, ANCHOR_BINARY);
        return 1;
    }
    std::string folder = makeFolder();
    Program ours = program("OrvikPOS", {ORVIKPOS_BINARY}, false);
    Program anchor = program("anchor", {ANCHOR_BINARY}, false);
    std::vector<Program> peers = {anchor, program("dialog --menu", menuArguments("/usr/bin/dialog"), true),
                                  program("whiptail --menu", menuArguments("/usr/bin/whiptail"), true)};
    std::string out;
    for (const Program& p : peers)
        if (!p.missing.empty()) out += "Left out: " + p.missing + ".\n\n";

    // Start-up, memory and idle, each program the same way.
    std::vector<std::string> header = {"figure", "OrvikPOS"};
    std::vector<StartFigures> starts = {firstScreen(ours, folder)};
    std::vector<IdleFigures> idles = {idleFor(ours, folder, starts[0].cpu, 3)};
    for (const Program& p : peers) {
        if (!p.missing.empty()) continue;
        header.push_back(p.name);
        starts.push_back(firstScreen(p, folder));
        idles.push_back(idleFor(p, folder, starts.back().cpu, 1));
    }
    header.push_back("goal");
    std::vector<std::vector<std::string>> rows(7);
    rows[0] = {"first screen: exec to complete screen (ms)"};
    rows[1] = {"first screen: bytes written"};
    rows[2] = {"peak memory after 10 s idle: VmHWM (KiB)"};
    rows[3] = {"idle: CPU over 10 s (% of a core)"};
    rows[4] = {"idle: bytes written a second"};
    rows[5] = {"idle: wake-ups a second (voluntary context switches)"};
    rows[6] = {"start-up CPU, exec to complete screen (ms)"};
    for (size_t i = 0; i < starts.size(); ++i) {
        rows[0].push_back(fixed(starts[i].milliseconds, 2));
        rows[1].push_back(fixed(starts[i].bytes, 0));
        rows[2].push_back(std::to_string(idles[i].peakKiB));
        rows[3].push_back(fixed(idles[i].cpuPercent, 3));
        rows[4].push_back(fixed(idles[i].bytesPerSecond, 1));
        rows[5].push_back(fixed(idles[i].wakeupsPerSecond, 1));
        rows[6].push_back(fixed(starts[i].cpu / 1000, 2));
    }
    const char* goals[7] = {"not slower than dialog",
                            "at most 1.5 x 2000 cells = 3000 (ours: the probe and row 1 drawn again after it included)",
                            "",
                            "under 0.2 %",
                            "at most 40 (the clock digits)",
                            "1 (the clock's second) is the limit",
                            ""};
    for (int r = 0; r < 7; ++r) rows[r].push_back(goals[r]);
    out += "### Start-up, memory and idle\n\n" + table(header, rows);

    // Folder switches: the second folder's names the same as the first's, or different.
    const int switches = 200;
    SwitchFigures same = folderSwitches(ours, folder, "Main\xC4", "Other", byFolderName, switches);
    giveOtherNames(folder);
    SwitchFigures ourDifferent = folderSwitches(ours, folder, "Main\xC4", "Other", byFolderName, switches);
    SwitchFigures anchorDifferent = folderSwitches(anchor, folder, "Main\xC4", "Other", byFolderName, switches);
    const int crowd = 200000;
    std::string crowded = makeCrowdedFolder(crowd);
    StartFigures crowdedStart = firstScreen(ours, crowded, 3);
    SwitchFigures ourCrowded = folderSwitches(ours, crowded, "Main\xC4", "Other", byFolderName, switches);
    double startCpu = starts[0].cpu / 1000, anchorStartCpu = starts.size() > 1 ? starts[1].cpu / 1000 : 0;
    std::vector<std::vector<std::string>> switchRows = {
        {"OrvikPOS, the same names in both folders", fixed(same.wallMs, 3),
         fixed((same.cpuMs - startCpu) / switches, 3), fixed(same.bytes, 0)},
        {"OrvikPOS, different names", fixed(ourDifferent.wallMs, 3),
         fixed((ourDifferent.cpuMs - startCpu) / switches, 3), fixed(ourDifferent.bytes, 0)},
        {"OrvikPOS, different names, 200 000 other files in the folder", fixed(ourCrowded.wallMs, 3),
         fixed((ourCrowded.cpuMs - crowdedStart.cpu / 1000) / switches, 3), fixed(ourCrowded.bytes, 0)},
        {"anchor, different names", fixed(anchorDifferent.wallMs, 3),
         fixed((anchorDifferent.cpuMs - anchorStartCpu) / switches, 3), fixed(anchorDifferent.bytes, 0)},
    };
    out += "\n### A folder key to the redrawn screen (" + std::to_string(switches) +
           " switches; goal: under 2 ms of CPU, only the changed cells; the limit for different names is about "
           "130-150 bytes)\n\n" +
           table({"run", "key to screen, wall (ms)", "CPU a switch (ms)", "bytes a switch"}, switchRows) +
           "\nIn the folder of " + std::to_string(crowd) + " other files the first screen takes " +
           fixed(crowdedStart.milliseconds, 1) + " ms (" + fixed(starts[0].milliseconds, 1) +
           " ms without them): start-up alone looks for the temporary files of killed saves.\n";

    // Large files: nine names of 1 MB, and 17 MB of items.
    std::string large = makeLargeFolder();
    StartFigures bigOurs = firstScreen(ours, large, 5), bigAnchor = firstScreen(anchor, large, 5);
    SwitchFigures bigSwitchOurs = folderSwitches(ours, large, "", "", bySettling, 10);
    SwitchFigures bigSwitchAnchor = folderSwitches(anchor, large, "", "", bySettling, 10);
    // The Huge folder first: its file becomes the first folder's.
    std::string hugeFolder = makeLargeFolder();
    writeFile(hugeFolder + "/folders.dat", "\"\"\r\n\"Huge\"\r\n\"Big\"\r\n\"Bigger\"\r\n");
    StartFigures hugeOurs = firstScreen(ours, hugeFolder, 5), hugeAnchor = firstScreen(anchor, hugeFolder, 5);
    std::vector<std::vector<std::string>> largeRows = {
        {"first screen, nine 1 MB names (ms)", fixed(bigOurs.milliseconds, 1), fixed(bigAnchor.milliseconds, 1),
         ratio(bigOurs.milliseconds, bigAnchor.milliseconds), "within 3 x the anchor"},
        {"folder switch between different 1 MB names (ms)", fixed(bigSwitchOurs.wallMs, 1),
         fixed(bigSwitchAnchor.wallMs, 1), ratio(bigSwitchOurs.wallMs, bigSwitchAnchor.wallMs), "within 3 x the anchor"},
        {"first screen, 18 items of 0.95 MB, a 17 MB file (ms)", fixed(hugeOurs.milliseconds, 1),
         fixed(hugeAnchor.milliseconds, 1), ratio(hugeOurs.milliseconds, hugeAnchor.milliseconds), ""},
        {"peak memory, nine 1 MB names: VmHWM (KiB)", std::to_string(bigOurs.peakKiB), std::to_string(bigAnchor.peakKiB),
         "", "the names held, and about twice the largest item"},
        {"peak memory, 17 MB file: VmHWM (KiB)", std::to_string(hugeOurs.peakKiB), std::to_string(hugeAnchor.peakKiB), "",
         "the items held (16 700 KiB), and about twice the largest item"},
    };
    out += "\n### Large files (the anchor cuts names to their room; the launcher lays a long name out in full, "
           "a screen's worth at the end)\n\n" +
           table({"figure", "OrvikPOS", "anchor", "ratio", "goal"}, largeRows);

    double roundTrip = commandRoundTrip(ours, folder), sh = shellAlone();
    out += "\n### A shortcut running `true`, key to the fresh screen\n\n" +
           table({"OrvikPOS (ms)", "sh -c true alone (ms)", "above sh -c true", "goal"},
                 {{fixed(roundTrip, 2), fixed(sh, 2), "+" + fixed(roundTrip - sh, 2) + " ms", "+0.7 ms (the anchor's)"}});
    fputs(out.c_str(), stdout);
    std::string remove = "rm -rf " + folder + " " + large + " " + hugeFolder + " " + crowded;
    return system(remove.c_str()) == 0 ? 0 : 1;
}
