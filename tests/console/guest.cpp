#include "guest.h"

#include "launcher.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <sstream>

namespace {

// Reads from fd into buffer until marker is in it, and then the end of
// that line too where asked, or until the time is up.
bool readUntil(int fd, std::string& buffer, const std::string& marker, int milliseconds, bool wholeLine = false) {
    int64_t until = millisecondsNow() + milliseconds;
    for (;;) {
        size_t at = buffer.find(marker);
        if (at != std::string::npos && (!wholeLine || buffer.find('\n', at) != std::string::npos)) break;
        int64_t left = until - millisecondsNow();
        if (left <= 0) return false;
        struct pollfd input = {fd, POLLIN, 0};
        if (poll(&input, 1, static_cast<int>(left)) <= 0) continue;
        char bytes[65536];
        ssize_t n = read(fd, bytes, sizeof bytes);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        buffer.append(bytes, static_cast<size_t>(n));
    }
    return true;
}

void writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

// Where KVM works the kernel's first line comes within a second; some
// sandboxes offer /dev/kvm with a KVM that stalls as the kernel starts.
bool kvmRuns(const std::string& kernel) {
    if (access("/dev/kvm", R_OK | W_OK) != 0) return false;
    int output[2];
    if (pipe(output) != 0) return false;
    pid_t pid = fork();
    if (pid == 0) {
        dup2(output[1], STDOUT_FILENO);
        int null = open("/dev/null", O_RDWR);
        dup2(null, STDIN_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("qemu-system-x86_64", "qemu-system-x86_64", "-accel", "kvm", "-m", "256", "-kernel", kernel.c_str(),
               "-append", "earlyprintk=ttyS0 console=ttyS0", "-nodefaults", "-display", "none", "-serial", "stdio",
               "-no-reboot", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(output[1]);
    std::string said;
    bool runs = readUntil(output[0], said, "Linux version", 3000);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    close(output[0]);
    return runs;
}

int connectMonitor(const std::string& path, int milliseconds) {
    int64_t until = millisecondsNow() + milliseconds;
    while (millisecondsNow() < until) {
        int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        struct sockaddr_un address = {};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
        if (connect(fd, reinterpret_cast<struct sockaddr*>(&address), sizeof address) == 0) return fd;
        close(fd);
        usleep(20000);
    }
    return -1;
}

std::vector<uint8_t> hexBytes(const std::string& text) {
    std::vector<uint8_t> bytes;
    std::istringstream words(text);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<uint8_t>(std::stoul(word, nullptr, 16)));
    return bytes;
}

// The monitor's sendkey name of a character: keys of a US keyboard.
std::string keyName(char c) {
    static const char* const shifted = "!@#$%^&*()";
    static const char* const punctuation[][2] = {{" ", "spc"},   {"-", "minus"}, {".", "dot"},
                                                 {"/", "slash"}, {"'", "apostrophe"}, {";", "semicolon"},
                                                 {",", "comma"}, {"=", "equal"}, {"\r", "ret"}, {"\x1b", "esc"}};
    if (c >= 'a' && c <= 'z') return std::string(1, c);
    if (c >= 'A' && c <= 'Z') return "shift-" + std::string(1, static_cast<char>(c - 'A' + 'a'));
    if (c >= '0' && c <= '9') return std::string(1, c);
    if (const char* at = strchr(shifted, c)) return "shift-" + std::to_string((at - shifted + 1) % 10);
    for (const auto& entry : punctuation)
        if (entry[0][0] == c) return entry[1];
    return "spc";
}

}  // namespace

std::string bootGuest(Guest& guest, const std::string& imageFolder) {
    std::string kernel = imageFolder + "/vmlinuz", initrd = imageFolder + "/initramfs.gz";
    guest.accelerated = kvmRuns(kernel);
    std::string monitorPath = imageFolder + "/monitor.socket";
    unlink(monitorPath.c_str());
    int toGuest[2], fromGuest[2];
    if (pipe2(toGuest, O_CLOEXEC) != 0 || pipe2(fromGuest, O_CLOEXEC) != 0) return "no pipes";
    std::string monitor = "unix:" + monitorPath + ",server=on,wait=off", log = imageFolder + "/qemu.log";
    guest.pid = fork();
    if (guest.pid == 0) {
        dup2(toGuest[0], STDIN_FILENO);
        dup2(fromGuest[1], STDOUT_FILENO);
        int logFile = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (logFile >= 0) dup2(logFile, STDERR_FILENO);
        execlp("qemu-system-x86_64", "qemu-system-x86_64", "-accel", guest.accelerated ? "kvm" : "tcg", "-m", "256",
               "-kernel", kernel.c_str(), "-initrd", initrd.c_str(), "-append", "console=ttyS0 loglevel=0 quiet",
               "-nodefaults", "-vga", "std", "-display", "none", "-serial", "stdio", "-monitor", monitor.c_str(),
               "-no-reboot", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(toGuest[0]);
    close(fromGuest[1]);
    guest.toSerial = toGuest[1];
    guest.fromSerial = fromGuest[0];
    guest.monitor = connectMonitor(monitorPath, 5000);
    if (guest.monitor < 0) return "the QEMU monitor did not answer (see " + log + ")";
    std::string banner;
    readUntil(guest.monitor, banner, "(qemu) ", 5000);
    if (!readUntil(guest.fromSerial, guest.serialBuffer, "@@ ready\n", 60000))
        return "the guest did not come up: " + guest.serialBuffer.substr(0, 2000);
    guest.serialBuffer.erase(0, guest.serialBuffer.find("@@ ready\n") + 9);
    return "";
}

void stopGuest(Guest& guest) {
    if (guest.pid > 0) {
        kill(guest.pid, SIGKILL);
        waitpid(guest.pid, nullptr, 0);
    }
    for (int fd : {guest.toSerial, guest.fromSerial, guest.monitor})
        if (fd >= 0) close(fd);
    guest = Guest();
}

std::string guestRun(Guest& guest, const std::string& command, int* status, int milliseconds) {
    writeAll(guest.toSerial, command + "\n");
    std::string& buffer = guest.serialBuffer;
    if (!readUntil(guest.fromSerial, buffer, "@@ ", milliseconds, true)) {
        if (status != nullptr) *status = -1;
        return buffer;
    }
    size_t marker = buffer.find("@@ ");
    size_t end = buffer.find('\n', marker);
    std::string output = buffer.substr(0, marker);
    if (status != nullptr) *status = std::stoi(buffer.substr(marker + 3, end - marker - 3));
    buffer.erase(0, end + 1);
    return output;
}

void monitorCommand(Guest& guest, const std::string& command) {
    writeAll(guest.monitor, command + "\n");
    std::string answer;
    readUntil(guest.monitor, answer, "(qemu) ", 5000);
}

void typeOnConsole(Guest& guest, const std::string& text) {
    for (char c : text) {
        monitorCommand(guest, "sendkey " + keyName(c));
        usleep(30000);  // each key pressed and let go before the next
    }
}

ConsoleScreen readConsole(Guest& guest) {
    std::vector<uint8_t> bytes = hexBytes(guestRun(guest, "od -An -v -tx1 /dev/vcsa1"));
    ConsoleScreen screen;
    if (bytes.size() < 4) return screen;
    screen.rows = bytes[0];
    screen.columns = bytes[1];
    screen.cursorColumn = bytes[2] + 1;
    screen.cursorRow = bytes[3] + 1;
    for (size_t at = 4; at + 1 < bytes.size(); at += 2) {
        screen.glyphs.push_back(bytes[at]);
        screen.attributes.push_back(bytes[at + 1]);
    }
    if (screen.glyphs.size() != static_cast<size_t>(screen.rows * screen.columns)) screen.rows = 0;
    return screen;
}

std::vector<uint32_t> readConsoleCharacters(Guest& guest) {
    std::vector<uint8_t> bytes = hexBytes(guestRun(guest, "od -An -v -tx1 /dev/vcsu1"));
    std::vector<uint32_t> characters;
    for (size_t at = 0; at + 3 < bytes.size(); at += 4)
        characters.push_back(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | static_cast<uint32_t>(bytes[at + 3]) << 24);
    return characters;
}

std::string consoleText(const ConsoleScreen& screen, int row, int column, size_t length) {
    std::string text;
    for (size_t i = 0; i < length && row >= 1 && row <= screen.rows && column + int(i) <= screen.columns; ++i)
        text += static_cast<char>(screen.glyphs[static_cast<size_t>((row - 1) * screen.columns + column - 1) + i]);
    return text;
}
