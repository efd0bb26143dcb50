// The poll loop's pause: the screen brought up to date, then a wait for
// input, a signal or the clock's next second, whichever comes first.
#include <errno.h>
#include <poll.h>
#include <unistd.h>

#include "../platform.h"
#include "clock.h"
#include "input.h"
#include "screen.h"
#include "signals.h"

void idle() {
    presentScreen();
    int timeout = millisecondsToNextSecond();
    int64_t pause = millisecondsToInputPause();
    if (pause >= 0 && pause < timeout) timeout = static_cast<int>(pause);
    struct pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeupDescriptor(), POLLIN, 0}};
    int count = watched[1].fd >= 0 ? 2 : 1;
    int ready = poll(watched, count, timeout);
    if (ready < 0 && errno != EINTR) return;
    if (ready > 0 && (watched[0].revents & (POLLHUP | POLLERR | POLLNVAL))) endProgram();  // the terminal is gone
    drainWakeups();
    readTerminalInput();
}
