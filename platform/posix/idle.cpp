// The poll loop's pause: the screen brought up to date (the first time it is
// shown, the graphics probe follows it), then a wait for input, a signal or
// the clock's next second, whichever comes first.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "../platform.h"
#include "clock.h"
#include "gpm.h"
#include "input.h"
#include "probe.h"
#include "screen.h"
#include "signals.h"

void idle() {
    presentScreen();
    if (!graphicsAnswers.asked && cellScreenShown()) {
        sendGraphicsProbe();
        presentScreen();
    }
    int timeout = millisecondsToNextSecond();
    int64_t pause = millisecondsToInputPause();
    if (pause >= 0 && pause < timeout) timeout = static_cast<int>(pause);
    if (inputWaiting()) timeout = 0;  // what came in one read is taken pass after pass, not once a second
    // A descriptor below 0 (no wake-up pipe, no gpm) is left out by poll.
    struct pollfd watched[3] = {
        {STDIN_FILENO, POLLIN, 0}, {wakeupDescriptor(), POLLIN, 0}, {gpmDescriptor(), POLLIN, 0}};
    int ready = poll(watched, 3, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) endProgram();  // the terminal is gone
    drainWakeups();
    readTerminalInput();
}
