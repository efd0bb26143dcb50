// A Linux guest in QEMU with the launcher on its text console: commands
// to its shell over the serial port, keys and the mouse through the QEMU
// monitor, and the console's cells read back from /dev/vcsa1.
#pragma once
#include <stdint.h>
#include <sys/types.h>

#include <string>
#include <vector>

struct Guest {
    pid_t pid = -1;
    int toSerial = -1, fromSerial = -1, monitor = -1;
    std::string serialBuffer;
    bool accelerated = false;  // KVM rather than QEMU's own translation
};

// What the console shows, with rows and columns as it has them now.
struct ConsoleScreen {
    int rows = 0, columns = 0;
    int cursorRow = 0, cursorColumn = 0;  // counted from 1
    std::vector<uint8_t> glyphs, attributes;  // row after row; VGA attributes
};

// Boots the kernel and initramfs of the folder (build-image); an empty
// text when the guest's shell answers, else what went wrong.
std::string bootGuest(Guest& guest, const std::string& imageFolder);
void stopGuest(Guest& guest);

// Runs a shell command line in the guest; its output, and its status in *status.
std::string guestRun(Guest& guest, const std::string& command, int* status = nullptr, int milliseconds = 20000);
// A line for the QEMU monitor, answered before it returns.
void monitorCommand(Guest& guest, const std::string& command);
// Keys as the keyboard sends them, one sendkey each: printable ASCII, "\r", "\x1b".
void typeOnConsole(Guest& guest, const std::string& text);

ConsoleScreen readConsole(Guest& guest);
// The characters of the cells as Unicode (/dev/vcsu1), row after row.
std::vector<uint32_t> readConsoleCharacters(Guest& guest);
// The glyphs from the place on, as many as text has, as text.
std::string consoleText(const ConsoleScreen& screen, int row, int column, size_t length);
