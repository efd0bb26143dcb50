#include "fixture.h"

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

static const char* const numberNames[9] = {"One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};

Fixture standardFixture() {
    Fixture fixture;
    char pattern[] = "/tmp/orvik-e2e-XXXXXX";
    if (mkdtemp(pattern) == nullptr) abort();
    char* real = realpath(pattern, nullptr);
    fixture.folder = real;
    free(real);
    const char* const folders[3] = {"Alpha", "Beta", "Gamma"};
    for (int f = 0; f < 3; ++f) {
        fixture.folderNames[f] = folders[f];
        for (int k = 0; k < 9; ++k) {
            fixture.shortcuts[f].commands[k] = "touch " + std::string(folders[f]) + "-ran" + std::to_string(k + 1);
            fixture.shortcuts[f].names[k] = f == 0 ? numberNames[k] : std::string(folders[f]) + " " + numberNames[k];
        }
    }
    writeFolderSettings(fixture);
    for (int f = 1; f <= 3; ++f) writeShortcutFile(fixture, f);
    return fixture;
}

void writeBytes(const std::string& path, const std::string& bytes) {
    FILE* file = fopen(path.c_str(), "wb");
    if (file == nullptr) abort();
    fwrite(bytes.data(), 1, bytes.size(), file);
    fclose(file);
}

std::string readBytes(const std::string& path) {
    std::string bytes;
    FILE* file = fopen(path.c_str(), "rb");
    if (file == nullptr) return bytes;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, file)) > 0) bytes.append(buffer, n);
    fclose(file);
    return bytes;
}

bool fileExists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }

void writeFolderSettings(const Fixture& fixture) {
    std::string settings = "\"\"\r\n";
    for (const std::string& name : fixture.folderNames) settings += "\"" + name + "\"\r\n";
    writeBytes(fixture.folder + "/folders.dat", settings);
}

std::string shortcutLine(const Shortcuts& shortcuts) {
    std::string line;
    for (int i = 0; i < 18; ++i) {
        if (i > 0) line += ",";
        line += "\"" + (i < 9 ? shortcuts.commands[i] : shortcuts.names[i - 9]) + "\"";
    }
    return line + "\r\n";
}

void writeShortcutFile(const Fixture& fixture, int folder) {
    writeBytes(fixture.folder + "/" + fixture.folderNames[folder - 1] + ".dat",
               shortcutLine(fixture.shortcuts[folder - 1]));
}

static int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return remove(path); }

void removeFixture(const Fixture& fixture) { nftw(fixture.folder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS); }

// ---- The main screen, as its layout table gives it ----------------------------

static void paint(ExpectedScreen& screen, int row, int column, const std::string& glyphs, int fg, int bg) {
    for (size_t i = 0; i < glyphs.size() && column + int(i) <= 80; ++i)
        screen.cells[row - 1][column - 1 + i] = ExpectedCell{static_cast<uint8_t>(glyphs[i]), fg, bg, true};
}

static void paintRun(ExpectedScreen& screen, int row, int from, int to, uint8_t glyph, int fg, int bg) {
    paint(screen, row, from, std::string(static_cast<size_t>(to - from + 1), static_cast<char>(glyph)), fg, bg);
}

static void boxRow(ExpectedScreen& screen, int row, uint8_t left, uint8_t middle, uint8_t right) {
    paint(screen, row, 1, std::string(1, static_cast<char>(left)), 4, 0);
    paintRun(screen, row, 2, 79, middle, 4, 0);
    paint(screen, row, 80, std::string(1, static_cast<char>(right)), 4, 0);
}

ExpectedScreen expectedMainScreen(const Fixture& fixture, int folder) {
    ExpectedScreen screen;
    for (int r = 1; r <= 25; ++r) paintRun(screen, r, 1, 80, ' ', 15, 1);
    paintRun(screen, 1, 1, 80, ' ', 15, 4);
    paint(screen, 1, 35, "OrvikPOS v3.2", 15, 4);
    for (int c = 1; c <= 8; ++c) screen.cells[0][c - 1].compared = false;
    for (int c = 71; c <= 80; ++c) screen.cells[0][c - 1].compared = false;
    paint(screen, 2, 1, std::string(31, ' ') + "Keyboard Commands:", 14, 1);
    paint(screen, 3, 1, std::string(19, ' ') + "[1-9] - Shortcuts" + std::string(8, ' ') + "[C] - Change a shortcut ", 14, 1);
    paint(screen, 4, 1, std::string(13, ' ') + "SHIFT+[1-3] - Open Folder" + std::string(4, ' ') + "[ESC] - Screensaver", 14, 1);
    paint(screen, 5, 1, std::string(31, ' ') + "[Q] - Quit to DOS", 14, 1);
    boxRow(screen, 6, 214, 196, 183);
    for (int r = 7; r <= 10; ++r) {
        boxRow(screen, r, 186, ' ', 186);
        paintRun(screen, r, 2, 79, ' ', 14, 0);
    }
    boxRow(screen, 11, 211, 196, 189);
    const std::string& current = fixture.folderNames[folder - 1];
    paint(screen, 6, 30, "Current Folder: " + current, 15, 4);
    const int places[3] = {2, 27, 52};
    for (int k = 0; k < 9; ++k)
        paint(screen, 7 + k / 3, places[k % 3], std::to_string(k + 1) + " " + fixture.shortcuts[folder - 1].names[k], 15, 0);
    paint(screen, 10, 2, "=|Change A Shortcut|=", 15, 0);
    paint(screen, 10, 27, "=|Screensaver|=", 15, 0);
    paint(screen, 10, 52, "=|Quit To DOS|=", 15, 0);
    boxRow(screen, 14, 214, 196, 183);
    paint(screen, 14, 36, "Folders:", 15, 4);
    boxRow(screen, 15, 186, ' ', 186);
    for (int f = 0; f < 3; ++f) paint(screen, 15, places[f], std::to_string(f + 1) + " " + fixture.folderNames[f], 15, 0);
    boxRow(screen, 16, 211, 196, 189);
    paint(screen, 19, 1, "CURRENT DIRECTORY:", 4, 1);
    paint(screen, 20, 1, fixture.folder, 15, 1);
    // The driver starts its pointer in the middle of the screen: x 320, y 100.
    screen.cells[13 - 1][41 - 1] = ExpectedCell{' ', 0, 6, true};
    return screen;
}

std::string screenDifferences(const Emulator& emulator, const ExpectedScreen& expected, int rowFrom, int rowTo) {
    std::string differences;
    int count = 0;
    for (int r = rowFrom; r <= rowTo; ++r)
        for (int c = 1; c <= 80; ++c) {
            const ExpectedCell& want = expected.cells[r - 1][c - 1];
            if (!want.compared) continue;
            SeenCell seen = seenCell(emulator, r, c);
            // A blank's foreground cannot be seen, so the launcher need not set it.
            bool sameForeground = seen.foreground == want.foreground || want.glyph == ' ';
            if (seen.glyph == want.glyph && sameForeground && seen.background == want.background) continue;
            if (++count > 8) continue;
            char line[160];
            snprintf(line, sizeof line, "row %d column %d: glyph %d in %d on %d, expected glyph %d in %d on %d\n", r, c,
                     seen.glyph, seen.foreground, seen.background, want.glyph, want.foreground, want.background);
            differences += line;
        }
    if (count > 8) differences += std::to_string(count - 8) + " more\n";
    return differences;
}

bool startAtMainScreen(Launcher& launcher, const Fixture& fixture, const LaunchSettings& settings) {
    startLauncher(launcher, fixture.folder, settings);
    return waitForGlyphs(launcher, 20, 1, fixture.folder) && waitForGlyphs(launcher, 1, 3, ":");
}

ExpectedScreen pointerMovedTo(ExpectedScreen screen, int row, int column) {
    screen.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    ExpectedCell& cell = screen.cells[row - 1][column - 1];
    cell.foreground = (cell.foreground & 7) ^ 7;  // the text pointer: the colours inverted
    cell.background = (cell.background & 7) ^ 7;
    return screen;
}

std::string waitForScreen(Launcher& launcher, const ExpectedScreen& expected, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    std::string differences;
    while ((differences = screenDifferences(launcher.emulator, expected)) != "" && millisecondsNow() < until)
        pumpFor(launcher, 20);
    return differences;
}

bool waitForFile(Launcher& launcher, const std::string& path, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    while (!fileExists(path) && millisecondsNow() < until) pumpFor(launcher, 20);
    return fileExists(path);
}

static bool screenShows(const Launcher& launcher, const std::string& glyphs) {
    for (int r = 1; r <= 25; ++r)
        if (seenGlyphs(launcher.emulator, r).find(glyphs) != std::string::npos) return true;
    return false;
}

bool waitForScreenText(Launcher& launcher, const std::string& glyphs, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    while (!screenShows(launcher, glyphs) && millisecondsNow() < until) pumpFor(launcher, 20);
    return screenShows(launcher, glyphs);
}

static bool halfBlocksShown(const Launcher& launcher, int rowFrom, int rowTo) {
    for (int row = rowFrom; row <= rowTo; ++row)
        for (int column = 1; column <= 80; ++column) {
            uint8_t glyph = seenCell(launcher.emulator, row, column).glyph;
            if (glyph == 220 || glyph == 223 || glyph == 219) return true;
        }
    return false;
}

bool waitForHalfBlocks(Launcher& launcher, int rowFrom, int rowTo, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    while (!halfBlocksShown(launcher, rowFrom, rowTo) && millisecondsNow() < until) pumpFor(launcher, 20);
    return halfBlocksShown(launcher, rowFrom, rowTo);
}

std::string ranFile(const Fixture& fixture, int k) { return fixture.folder + "/Alpha-ran" + std::to_string(k); }

std::string shortcutsRun(const Fixture& fixture) {
    std::string run;
    for (int k = 1; k <= 9; ++k)
        if (fileExists(ranFile(fixture, k))) run += std::to_string(k);
    return run;
}

bool waitForMainScreen(Launcher& launcher, const Fixture& fixture) {
    return waitForGlyphs(launcher, 2, 32, "Keyboard Commands:") && waitForGlyphs(launcher, 20, 1, fixture.folder);
}

std::string screenDump(const Launcher& launcher) {
    std::string dump;
    for (int row = 1; row <= 25; ++row) {
        char number[8];
        snprintf(number, sizeof number, "%2d|", row);
        dump += number + seenGlyphs(launcher.emulator, row) + "|\n";
    }
    return dump;
}
