// The anchor of the benchmarks: the launcher's main screen drawn by about
// a hundred lines of plain ncurses, reading the same files (folders.dat and
// the shortcut files, names cut to their room) and switching folders with
// "!", "@" and "#". What a straightforward program costs, for comparison.
#include <curses.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

std::string readAll(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char block[65536];
    for (size_t n; (n = fread(block, 1, sizeof block, file)) > 0;) bytes.append(block, n);
    fclose(file);
    return bytes;
}

// Quoted items, or items ended by commas and line ends.
std::vector<std::string> items(const std::string& bytes, size_t count) {
    std::vector<std::string> found;
    size_t at = 0;
    while (found.size() < count && at < bytes.size()) {
        while (at < bytes.size() && (bytes[at] == ',' || bytes[at] == '\r' || bytes[at] == '\n' || bytes[at] == ' ')) ++at;
        if (at < bytes.size() && bytes[at] == '"') {
            size_t end = bytes.find('"', at + 1);
            if (end == std::string::npos) end = bytes.size();
            found.push_back(bytes.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            size_t end = bytes.find_first_of(",\r\n", at);
            if (end == std::string::npos) end = bytes.size();
            found.push_back(bytes.substr(at, end - at));
            at = end;
        }
    }
    found.resize(count);
    return found;
}

void box(int top, int bottom) {
    attrset(COLOR_PAIR(3));
    mvaddch(top, 0, ACS_ULCORNER);
    mvhline(top, 1, ACS_HLINE, 78);
    mvaddch(top, 79, ACS_URCORNER);
    for (int r = top + 1; r < bottom; ++r) {
        mvaddch(r, 0, ACS_VLINE);
        mvaddch(r, 79, ACS_VLINE);
    }
    mvaddch(bottom, 0, ACS_LLCORNER);
    mvhline(bottom, 1, ACS_HLINE, 78);
    mvaddch(bottom, 79, ACS_LRCORNER);
}

void draw(const std::vector<std::string>& folders, int current, const std::string& directory) {
    std::vector<std::string> shortcut = items(readAll(folders[0] + folders[current + 1] + ".dat"), 18);
    bkgd(COLOR_PAIR(1));
    erase();
    char clock[32];
    time_t now = time(nullptr);
    strftime(clock, sizeof clock, "%H:%M:%S", localtime(&now));
    attrset(COLOR_PAIR(2) | A_BOLD);
    mvhline(0, 0, ' ', 80);
    mvaddstr(0, 0, clock);
    mvaddstr(0, 34, "OrvikPOS v3.2");
    attrset(COLOR_PAIR(4) | A_BOLD);
    mvaddstr(1, 31, "Keyboard Commands:");
    mvaddstr(2, 19, "[1-9] - Shortcuts        [C] - Change a shortcut");
    mvaddstr(3, 13, "SHIFT+[1-3] - Open Folder    [ESC] - Screensaver");
    mvaddstr(4, 31, "[Q] - Quit to DOS");
    box(5, 10);
    box(13, 15);
    attrset(COLOR_PAIR(2) | A_BOLD);
    mvaddstr(5, 29, ("Current Folder: " + folders[current + 1]).c_str());
    mvaddstr(13, 35, "Folders:");
    attrset(COLOR_PAIR(5) | A_BOLD);
    for (int k = 0; k < 9; ++k) {
        mvprintw(6 + k / 3, 1 + 25 * (k % 3), "%d ", k + 1);
        addnstr(shortcut[9 + k].c_str(), 22);
    }
    for (int f = 0; f < 3; ++f) mvprintw(14, 1 + 25 * f, "%d %.22s", f + 1, folders[f + 1].c_str());
    attrset(COLOR_PAIR(6));
    mvaddstr(18, 0, "CURRENT DIRECTORY:");
    attrset(COLOR_PAIR(1) | A_BOLD);
    mvaddstr(19, 0, directory.c_str());
    refresh();
}

}  // namespace

int main() {
    std::vector<std::string> folders = items(readAll("folders.dat"), 4);
    char directory[4096];
    if (getcwd(directory, sizeof directory) == nullptr) return 1;
    initscr();
    raw();
    noecho();
    curs_set(0);
    start_color();
    init_pair(1, COLOR_WHITE, COLOR_BLUE);
    init_pair(2, COLOR_WHITE, COLOR_RED);
    init_pair(3, COLOR_RED, COLOR_BLACK);
    init_pair(4, COLOR_YELLOW, COLOR_BLUE);
    init_pair(5, COLOR_WHITE, COLOR_BLACK);
    init_pair(6, COLOR_RED, COLOR_BLUE);
    int current = 0;
    draw(folders, current, directory);
    for (int key; (key = getch()) != 'q' && key != ERR;) {
        const char* folderKeys = "!@#";
        for (int f = 0; f < 3; ++f)
            if (key == folderKeys[f]) current = f;
        draw(folders, current, directory);
    }
    endwin();
    return 0;
}
