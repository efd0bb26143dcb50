#include "gpm.h"

#include <errno.h>
#include <linux/vt.h>
#include <stdint.h>
#include <string.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char controlSocket[] = "/dev/gpmctl";
// Builds of gpm with this option put the word "GpmL" before each event.
const int32_t eventMagic = 0x47706D4C;

enum { ttyMajor = 4, lastConsole = 63 };
enum { gpmMove = 1, gpmDrag = 2, gpmDown = 4, gpmUp = 8 };
enum { gpmRight = 1, gpmMiddle = 2, gpmLeft = 4 };
// Shift (either side) with the mouse stays gpm's own selection of text.
enum { shiftModifiers = 1 << 0 | 1 << 4 | 1 << 5 };

// The connection request, in gpm's record layout.
struct GpmConnect {
    uint16_t eventMask, defaultMask, minModifiers, maxModifiers;
    int32_t pid, console;
};
static_assert(sizeof(GpmConnect) == 16, "gpm's connection record");

int connection = -1;
unsigned char pending[32 * gpmEventSize];
size_t pendingCount = 0;

int16_t driverButtons(unsigned buttons) {
    return static_cast<int16_t>((buttons & gpmLeft ? 1 : 0) | (buttons & gpmRight ? 2 : 0) |
                                (buttons & gpmMiddle ? 4 : 0));
}

// gpm writes its records in the machine's own byte order.
int16_t word(const unsigned char* bytes) {
    int16_t value;
    memcpy(&value, bytes, sizeof value);
    return value;
}

bool magicAt(const unsigned char* bytes) { return memcmp(bytes, &eventMagic, sizeof eventMagic) == 0; }

}  // namespace

int virtualConsoleOf(int fd) {
    struct stat status;
    if (fstat(fd, &status) == 0 && S_ISCHR(status.st_mode) && major(status.st_rdev) == ttyMajor &&
        minor(status.st_rdev) >= 1 && minor(status.st_rdev) <= lastConsole)
        return static_cast<int>(minor(status.st_rdev));
    struct vt_stat state;
    if (ioctl(fd, VT_GETSTATE, &state) == 0 && state.v_active >= 1 && state.v_active <= lastConsole)
        return state.v_active;
    return 0;
}

bool connectGpm(int console) {
    disconnectGpm();
    // Not waiting even to connect: a gpm that hangs leaves the launcher without a mouse, no more.
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return false;
    struct sockaddr_un address;
    memset(&address, 0, sizeof address);
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, controlSocket, sizeof controlSocket);
    GpmConnect request = {gpmMove | gpmDrag | gpmDown | gpmUp, 0, 0, static_cast<uint16_t>(~shiftModifiers),
                          static_cast<int32_t>(getpid()), console};
    if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) != 0 ||
        send(fd, &request, sizeof request, MSG_NOSIGNAL) != static_cast<ssize_t>(sizeof request)) {
        close(fd);
        return false;
    }
    connection = fd;
    pendingCount = 0;
    return true;
}

void disconnectGpm() {
    if (connection >= 0) close(connection);
    connection = -1;
    pendingCount = 0;
}

bool gpmConnected() { return connection >= 0; }

int gpmDescriptor() { return connection; }

bool gpmEventReport(const unsigned char (&record)[gpmEventSize], MouseReport& report) {
    unsigned buttons = record[0];
    int16_t column = word(record + 8), row = word(record + 10);
    int32_t type;
    memcpy(&type, record + 12, sizeof type);
    if (type & gpmDown) {
        report = MouseReport{mousePress, driverButtons(buttons), column, row};
    } else if (type & gpmUp) {
        report = MouseReport{mouseRelease, driverButtons(buttons), column, row};  // the buttons let go
    } else if (type & (gpmMove | gpmDrag)) {
        report = MouseReport{mouseMotion, 0, column, row};
    } else {
        return false;
    }
    return true;
}

size_t readGpmReports(MouseReport* reports, size_t room) {
    if (connection < 0) return 0;
    ssize_t n;
    while ((n = read(connection, pending + pendingCount, sizeof pending - pendingCount)) < 0 && errno == EINTR) {
    }
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)) {
        disconnectGpm();  // gpm has gone: the mouse stands still
        return 0;
    }
    if (n > 0) pendingCount += static_cast<size_t>(n);
    size_t at = 0, stored = 0;
    while (stored < room) {
        if (pendingCount - at >= sizeof eventMagic && magicAt(pending + at)) at += sizeof eventMagic;
        if (pendingCount - at < gpmEventSize) break;
        unsigned char record[gpmEventSize];
        memcpy(record, pending + at, gpmEventSize);
        at += gpmEventSize;
        if (gpmEventReport(record, reports[stored])) ++stored;
    }
    memmove(pending, pending + at, pendingCount - at);
    pendingCount -= at;
    return stored;
}
