// The anchor of the benchmarks: the launcher's main screen drawn by a plain
// ncurses program, cell for cell the same (the benchmark checks it before
// it takes a figure): the same files (folders.dat and the shortcut files,
// names cut to their room), the PC's sixteen colours as the launcher sends
// them for the terminal's colour count, the double and single box lines,
// the clock and the date, the action row, and the graphics probe's bytes
// when the benchmark hands them over (ORVIK_ANCHOR_PROBE), since the
// launcher sends one. "!", "@" and "#" switch folders; "1" to "9" run the
// shortcut's command through the same interpreter ($COMSPEC, else /bin/sh)
// and draw the screen afresh. What a straightforward program costs, for
// comparison.
#include <curses.h>
#include <locale.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

std::string readAll(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    struct stat status;
    if (fstat(fileno(file), &status) == 0) bytes.resize(static_cast<size_t>(status.st_size));
    bytes.resize(fread(&bytes[0], 1, bytes.size(), file));
    fclose(file);
    return bytes;
}

// Quoted items, or items ended by commas and line ends; those from the
// given one on cut to the 22 cells of a name's room.
std::vector<std::string> items(const std::string& bytes, size_t count, size_t firstName) {
    std::vector<std::string> found;
    size_t at = 0;
    while (found.size() < count && at < bytes.size()) {
        while (at < bytes.size() && (bytes[at] == ',' || bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == ' ')) ++at;
        size_t begin = at, end;
        if (at < bytes.size() && bytes[at] == '"') {
            begin = at + 1;
            end = bytes.find('"', begin);
            if (end == std::string::npos) end = bytes.size();
            at = end + 1;
        } else {
            end = bytes.find_first_of(",\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            at = end;
        }
        size_t length = end - begin;
        if (found.size() >= firstName && length > 22) length = 22;
        found.push_back(bytes.substr(begin, length));
    }
    found.resize(count);
    return found;
}

// The PC colours 0-15 as the launcher sends them: the nearest of the 256
// palette, the 16 ANSI colours, or the 8 with bold for the bright ones.
const short palette256OfPc[16] = {16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231};
const short ansiOfPc[16] = {0, 4, 2, 6, 1, 5, 3, 7, 8, 12, 10, 14, 9, 13, 11, 15};

short terminalColour(int pc) {
    if (COLORS >= 256) return palette256OfPc[pc];
    if (COLORS >= 16) return ansiOfPc[pc];
    return ansiOfPc[pc & 7];
}

// One pair for each foreground and background.
short pairOf(int foreground, int background) { return static_cast<short>(1 + background * 16 + foreground); }

void usePc(int foreground, int background) {
    attr_t bold = COLORS < 16 && foreground >= 8 ? A_BOLD : A_NORMAL;
    attrset(COLOR_PAIR(pairOf(foreground, background)) | bold);
}

void startColours() {
    start_color();
    for (int bg = 0; bg < 8; ++bg)
        for (int fg = 0; fg < 16; ++fg) init_pair(pairOf(fg, bg), terminalColour(fg), terminalColour(bg));
}

// Column 1 to 80 of a row from the given column, the rest of the row blank.
void rowText(int row, int column, const char* text) {
    mvhline(row - 1, 0, ' ', 80);
    mvaddstr(row - 1, column - 1, text);
}

// The box: double lines down the sides, single ones across.
void box(int top, int bottom) {
    usePc(4, 0);
    mvaddstr(top - 1, 0, "\u2553");
    for (int c = 1; c < 79; ++c) addstr("\u2500");
    addstr("\u2556");
    for (int r = top; r < bottom - 1; ++r) {
        mvaddstr(r, 0, "\u2551");
        mvhline(r, 1, ' ', 78);
        mvaddstr(r, 79, "\u2551");
    }
    mvaddstr(bottom - 1, 0, "\u2559");
    for (int c = 1; c < 79; ++c) addstr("\u2500");
    addstr("\u255c");
}

// A name in the 22 cells of its room (the names here are ASCII).
void entry(int row, int column, int number, const std::string& name) {
    mvprintw(row - 1, column - 1, "%d %.22s", number, name.c_str());
}

// The mouse pointer where the launcher's stands until the mouse moves: the
// middle cell, its colours turned over as a PC's text pointer turns them.
void pointer() {
    mvchgat(12, 40, 1, A_NORMAL, pairOf(7 - 7, 7 - 1), nullptr);
}

void clockLine() {
    char clock[16], date[16];
    time_t now = time(nullptr);
    strftime(clock, sizeof clock, "%H:%M:%S", localtime(&now));
    strftime(date, sizeof date, "%m-%d-%Y", localtime(&now));
    usePc(15, 4);
    mvaddstr(0, 0, clock);
    mvaddstr(0, 70, date);
}

int millisecondsToNextSecond() {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<int>(1000 - now.tv_nsec / 1000000);
}

void draw(const std::vector<std::string>& folders, const std::vector<std::string>& shortcut, int current,
          const std::string& directory) {
    bkgdset(' ' | COLOR_PAIR(pairOf(15, 1)));
    erase();
    usePc(15, 4);
    rowText(1, 35, "OrvikPOS v3.2");
    clockLine();
    usePc(14, 1);
    rowText(2, 32, "Keyboard Commands:");
    rowText(3, 20, "[1-9] - Shortcuts        [C] - Change a shortcut");
    rowText(4, 14, "SHIFT+[1-3] - Open Folder    [ESC] - Screensaver");
    rowText(5, 32, "[Q] - Quit to DOS");
    box(6, 11);
    box(14, 16);
    usePc(15, 4);
    mvaddstr(5, 29, ("Current Folder: " + folders[current + 1]).c_str());
    mvaddstr(13, 35, "Folders:");
    usePc(15, 0);
    const int columns[3] = {2, 27, 52};
    for (int k = 0; k < 9; ++k) entry(7 + k / 3, columns[k % 3], k + 1, shortcut[9 + k]);
    const char* const actions[3] = {"=|Change A Shortcut|=", "=|Screensaver|=", "=|Quit To DOS|="};
    for (int a = 0; a < 3; ++a) mvaddstr(9, columns[a] - 1, actions[a]);
    for (int f = 0; f < 3; ++f) entry(15, columns[f], f + 1, folders[f + 1]);
    usePc(4, 1);
    mvaddstr(18, 0, "CURRENT DIRECTORY:");
    usePc(15, 1);
    mvaddstr(19, 0, directory.c_str());
    pointer();
    refresh();
}

// The shortcut's command through the interpreter, the terminal in its own modes meanwhile.
void runCommand(const std::string& line) {
    const char* named = getenv("COMSPEC");
    const char* interpreter = named != nullptr && named[0] != 0 ? named : "/bin/sh";
    def_prog_mode();
    endwin();
    char dashC[] = "-c";
    char* argv[4] = {const_cast<char*>(interpreter), dashC, const_cast<char*>(line.c_str()), nullptr};
    pid_t child;
    if (posix_spawnp(&child, interpreter, nullptr, nullptr, argv, environ) == 0) {
        int status;
        waitpid(child, &status, 0);
    }
    reset_prog_mode();
    clearok(curscr, TRUE);
}

// A terminal's answer to the probe (CSI ... final, or a string ended by
// ST or BEL), read whole after its Escape and dropped: its digits are no keys.
void dropAnswer() {
    int kind = getch();
    bool string = kind == '_' || kind == 'P' || kind == ']';
    for (int previous = kind, c; (c = getch()) != ERR; previous = c) {
        if (!string && c >= 0x40 && c <= 0x7E) return;
        if (string && (c == 7 || (previous == 0x1b && c == '\\'))) return;
    }
}

}  // namespace

int main() {
    setlocale(LC_ALL, "");
    std::vector<std::string> folders = items(readAll("folders.dat"), 4, 1);
    char directory[4096];
    if (getcwd(directory, sizeof directory) == nullptr) return 1;
    const char* probe = getenv("ORVIK_ANCHOR_PROBE");
    initscr();
    raw();
    noecho();
    curs_set(0);
    mousemask(ALL_MOUSE_EVENTS | REPORT_MOUSE_POSITION, nullptr);
    startColours();
    int current = 0;
    std::vector<std::string> shortcut = items(readAll(folders[0] + folders[1] + ".dat"), 18, 9);
    if (probe != nullptr) {
        fputs(probe, stdout);
        fflush(stdout);
    }
    draw(folders, shortcut, current, directory);
    for (;;) {
        timeout(millisecondsToNextSecond());
        int key = getch();
        if (key == 'q') break;
        if (key == ERR) {
            clockLine();
            refresh();
            continue;
        }
        if (key == 0x1b) {
            timeout(100);
            dropAnswer();
            continue;
        }
        const char* folderKeys = "!@#";
        for (int f = 0; f < 3; ++f)
            if (key == folderKeys[f]) {
                current = f;
                shortcut = items(readAll(folders[0] + folders[f + 1] + ".dat"), 18, 9);
                draw(folders, shortcut, current, directory);
            }
        if (key >= '1' && key <= '9') {
            runCommand(shortcut[key - '1']);
            draw(folders, shortcut, current, directory);
        }
    }
    endwin();
    return 0;
}
