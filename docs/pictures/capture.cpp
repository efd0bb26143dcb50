// Captures the real launcher's screens from a pseudo-terminal, as cells for
// render.py: the main screen, the editor and the screensaver.
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "e2e/launcher.h"

static void dumpCells(Launcher& launcher, const std::string& path) {
    FILE* out = fopen(path.c_str(), "w");
    if (!out) exit(1);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            SeenCell cell = seenCell(launcher.emulator, row, column);
            fprintf(out, "%02X%X%X", cell.glyph, cell.foreground < 0 ? 7 : cell.foreground,
                    cell.background < 0 ? 0 : cell.background & 7);
        }
        fputc('\n', out);
    }
    fclose(out);
}

int main(int argc, char** argv) {
    if (argc != 3) {
        fprintf(stderr, "usage: capture EXAMPLE-FOLDER OUTPUT-FOLDER\n");
        return 2;
    }
    std::string folder = argv[1], output = argv[2];
    Launcher launcher;
    LaunchSettings settings;
    startLauncher(launcher, folder, settings);
    if (!waitForGlyphs(launcher, 19, 1, "CURRENT DIRECTORY:")) return 1;
    pumpFor(launcher, 300);
    dumpCells(launcher, output + "/main.cells");
    typeKeys(launcher, "c");
    if (!waitForGlyphs(launcher, 1, 1, "Program Change")) return 1;
    typeKeys(launcher, "3");
    typeKeys(launcher, "ls -la ~/Documents");
    pumpFor(launcher, 300);
    dumpCells(launcher, output + "/editor.cells");
    typeKeys(launcher, "\x15");
    typeKeys(launcher, "\r\r0");  // leaves the editor (the entry is typed over, not saved, only on a copy)
    if (!waitForGlyphs(launcher, 19, 1, "CURRENT DIRECTORY:")) return 1;
    typeKeys(launcher, "\x1b");
    pumpFor(launcher, 1500);
    dumpCells(launcher, output + "/screensaver.cells");
    typeKeys(launcher, "x");
    waitForGlyphs(launcher, 19, 1, "CURRENT DIRECTORY:");
    typeKeys(launcher, "q");
    waitForExit(launcher);
    stopLauncher(launcher);
    return 0;
}
