// Preloaded into the launcher (LD_PRELOAD): the terminal on a slow line,
// where each change of modes after the output has drained (TCSADRAIN) waits
// ORVIK_DRAIN_MILLISECONDS first, as for the bytes still on their way.
#include <dlfcn.h>
#include <stdlib.h>
#include <termios.h>
#include <time.h>

extern "C" int tcsetattr(int descriptor, int when, const struct termios* modes) {
    using Call = int (*)(int, int, const struct termios*);
    static Call system = reinterpret_cast<Call>(dlsym(RTLD_NEXT, "tcsetattr"));
    const char* setting = getenv("ORVIK_DRAIN_MILLISECONDS");
    if (when == TCSADRAIN && setting != nullptr) {
        long milliseconds = atol(setting);
        struct timespec drain = {milliseconds / 1000, (milliseconds % 1000) * 1000000};
        nanosleep(&drain, nullptr);  // a caught signal cuts it short, as it does the real wait
    }
    return system(descriptor, when, modes);
}
