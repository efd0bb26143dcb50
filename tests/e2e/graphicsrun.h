// A screensaver run through the pseudo-terminal: waiting for its stages,
// and what it must leave behind.
#pragma once
#include <stddef.h>
#include <string>
#include <vector>

#include "fixture.h"

// Takes in output until the launcher has asked the graphics probe after 'from'.
bool waitForProbe(Launcher& launcher, size_t from);
// Started with the emulator answering nothing, and waited for until the
// probe is out: the test plays the terminal's answers itself.
bool startSilentUntilProbe(Launcher& launcher, const Fixture& fixture, LaunchSettings settings = LaunchSettings());
// Takes in output until that many frames have come after 'from'.
bool waitForFrames(Launcher& launcher, size_t from, size_t count, int milliseconds = 5000);
// The main screen drawn again after 'from' (until the first frame the old one still stands).
bool waitForMainScreenAgain(Launcher& launcher, const Fixture& fixture, size_t from);
// The main screen of the standard fixture as this terminal shows it.
ExpectedScreen mainScreenOf(const Launcher& launcher, const Fixture& fixture);
bool anyCommandRan(const Fixture& fixture);
// "" when the lines of the frames came at the launcher's pace, 8000 lines a
// second from Escape on (in bursts of at most a tenth of a second's lines),
// given the milliseconds from Escape to the key that ended the screensaver:
// not at the processor's full speed, and not stuck either (an eighth of the
// pace at least, for a machine busy with other tests); else what they were.
std::string paceProblem(const std::vector<long>& linesOfEachFrame, int64_t millisecondsShown);
