/*
 * Waits for the stages of a screensaver run and judges what it left behind. The waits take a
 * position in the launcher's output, so a caller notes the output's length before typing and
 * passes it on, which keeps earlier output from counting. Waiting goes on by pumping the launcher,
 * which extends the output that is searched.
 */
#include "graphicsrun.h"

#include "graphicsoutput.h"

bool waitForProbe(Launcher& launcher, size_t from) { return waitForOutput(launcher, "\x1b[c", from); }

bool startSilentUntilProbe(Launcher& launcher, const Fixture& fixture, LaunchSettings settings) {
    settings.emulatorAnswers = false;
    return startAtMainScreen(launcher, fixture, settings) && waitForProbe(launcher, 0);
}

bool waitForFrames(Launcher& launcher, size_t from, size_t count, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    // The output is cut up afresh on each pass, and a frame counts once its end mark has arrived.
    while (framesIn(launcher.written, from).size() < count) {
        if (millisecondsNow() >= until) return false;
        pumpFor(launcher, 20);
    }
    return true;
}

bool waitForMainScreenAgain(Launcher& launcher, const Fixture& fixture, size_t from) {
    return waitForOutput(launcher, "OrvikPOS v3.2", from) && waitForGlyphs(launcher, 20, 1, fixture.folder);
}

ExpectedScreen mainScreenOf(const Launcher& launcher, const Fixture& fixture) {
    ExpectedScreen expected = expectedMainScreen(fixture, 1);
    // The Linux console has a mouse only through gpm.
    if (launcher.written.find("Mouse not found") != std::string::npos)
        expected.cells[13 - 1][41 - 1] = ExpectedCell{' ', 15, 1, true};
    return expected;
}

bool anyCommandRan(const Fixture& fixture) {
    for (int k = 1; k <= 9; ++k)
        if (fileExists(fixture.folder + "/Alpha-ran" + std::to_string(k))) return true;
    return false;
}

std::string paceProblem(const std::vector<long>& lines, int64_t millisecondsShown) {
    if (lines.empty()) return "no frames";
    // The last entry is held against the whole time, so the entries must be running totals. For
    // 2000 ms it has to lie between 2000 and 16800.
    long most = 8 * millisecondsShown + 800, fewest = millisecondsShown;
    if (lines.back() <= most && lines.back() >= fewest) return "";
    std::string all;
    for (long count : lines) all += " " + std::to_string(count);
    return std::to_string(lines.back()) + " lines in " + std::to_string(millisecondsShown) + " ms (at most " +
           std::to_string(most) + ", at least " + std::to_string(fewest) + "); the lines of each frame:" + all;
}
