// Where folders.dat is found: the current directory, else the user's
// configuration folder, $XDG_CONFIG_HOME/orvikpos or ~/.config/orvikpos.
// Commands still run in the directory the launcher was started in.
#include <stdlib.h>
#include <sys/stat.h>

#include <string>

#include "../platform.h"

static bool present(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

Text settingsFolder() {
    if (present("folders.dat")) return Text();
    const char* base = getenv("XDG_CONFIG_HOME");
    const char* home = getenv("HOME");
    std::string folder, named;
    if (base != nullptr && base[0] != 0) {
        folder = std::string(base) + "/orvikpos";
        named = folder;
    } else {
        folder = std::string(home != nullptr ? home : "") + "/.config/orvikpos";
        named = "~/.config/orvikpos";
    }
    if (!present(folder + "/folders.dat")) {
        std::string cause = "not in the current directory nor in " + named;
        runtimeError(cause.c_str(), Text("folders.dat"));
    }
    folder += "/";
    return Text(folder.data(), folder.size());
}
