#include "output.h"

#include <errno.h>
#include <poll.h>
#include <unistd.h>

std::string pendingOutput;

void flushOutput() {
    size_t written = 0;
    while (written < pendingOutput.size()) {
        ssize_t n = write(STDOUT_FILENO, pendingOutput.data() + written, pendingOutput.size() - written);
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
    pendingOutput.clear();
}
