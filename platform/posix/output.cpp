#include "output.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

static const size_t chunkWithoutWaiting = 4096;

Text pendingOutput;
static size_t alreadyWritten = 0;  // of pendingOutput, by writes that did not wait

void flushOutput() {
    size_t written = alreadyWritten;
    while (written < pendingOutput.length) {
        ssize_t n = write(STDOUT_FILENO, pendingOutput.bytes + written, pendingOutput.length - written);
        if (n > 0) {
            written += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && errno == EAGAIN) {
            struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
            poll(&out, 1, 100);
        } else {
            break;
        }
    }
    clearText(pendingOutput);
    alreadyWritten = 0;
}

// A description of the terminal of its own, so that its writes need not
// wait and nobody else sharing the terminal sees it non-blocking.
static int terminalWithoutWaiting() {
    static int descriptor = -2;
    if (descriptor == -2) {
        char name[256];
        descriptor = ttyname_r(STDOUT_FILENO, name, sizeof name) == 0
                         ? open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)
                         : -1;
    }
    return descriptor;
}

static ssize_t writeSome(const char* bytes, size_t count) {
    int descriptor = terminalWithoutWaiting();
    if (descriptor >= 0) return write(descriptor, bytes, count);
    // Without one, a small write when the terminal has room waits little.
    struct pollfd out = {STDOUT_FILENO, POLLOUT, 0};
    if (poll(&out, 1, 0) != 1 || (out.revents & POLLOUT) == 0) return 0;
    return write(STDOUT_FILENO, bytes, count < chunkWithoutWaiting ? count : chunkWithoutWaiting);
}

bool writeOutputWithoutWaiting() {
    while (alreadyWritten < pendingOutput.length) {
        ssize_t n = writeSome(pendingOutput.bytes + alreadyWritten, pendingOutput.length - alreadyWritten);
        if (n > 0) {
            alreadyWritten += static_cast<size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n == 0 || errno == EAGAIN) {
            return false;
        } else {
            break;  // the terminal is gone
        }
    }
    clearText(pendingOutput);
    alreadyWritten = 0;
    return true;
}
