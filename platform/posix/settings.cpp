// Where folders.dat is found: the current directory, else the user's
// configuration folder, $XDG_CONFIG_HOME/orvikpos or ~/.config/orvikpos.
// Commands still run in the directory the launcher was started in.
#include <stdlib.h>
#include <sys/stat.h>

#include "../platform.h"

static bool present(const Text& path) {
    Text zeroEnded(path);
    appendByte(zeroEnded, 0);
    struct stat status;
    return lstat(zeroEnded.bytes, &status) == 0;
}

Text settingsFolder() {
    if (present(Text("folders.dat"))) return Text();
    const char* base = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    bool named = base != nullptr && base[0] != 0;
    Text folder = named ? joinTexts(Text(base), Text("/orvikpos"))
                        : joinTexts(Text(home != nullptr ? home : ""), Text("/.config/orvikpos"));
    if (!present(joinTexts(folder, Text("/folders.dat")))) {
        Text cause = joinTexts(Text("not in the current directory nor in "), named ? folder : Text("~/.config/orvikpos"));
        appendByte(cause, 0);
        runtimeError(cause.bytes, Text("folders.dat"));
    }
    appendByte(folder, '/');
    return folder;
}
