#include "keysequences.h"

#include <term.h>

enum { terminfoKeyCount = 23 };

KeySequence keySequences[terminfoKeyCount + 64];
size_t keySequenceCount = 0;

static const struct {
    const char* name;
    uint8_t code;
    bool extended;
} terminfoKeys[terminfoKeyCount] = {
    {"kcuu1", 72, true}, {"kcud1", 80, true}, {"kcub1", 75, true}, {"kcuf1", 77, true}, {"khome", 71, true},
    {"kend", 79, true},  {"kpp", 73, true},   {"knp", 81, true},   {"kich1", 82, true}, {"kdch1", 83, true},
    {"kf1", 59, true},   {"kf2", 60, true},   {"kf3", 61, true},   {"kf4", 62, true},   {"kf5", 63, true},
    {"kf6", 64, true},   {"kf7", 65, true},   {"kf8", 66, true},   {"kf9", 67, true},   {"kf10", 68, true},
    {"kf11", 133, true}, {"kf12", 134, true}, {"kent", 13, false},
};

void loadKeySequences() {
    keySequenceCount = 0;
    for (const auto& key : terminfoKeys) {
        const char* bytes = tigetstr(key.name);
        if (bytes == nullptr || bytes == reinterpret_cast<char*>(-1) || bytes[0] != 27) continue;
        keySequences[keySequenceCount++] = KeySequence{bytes, key.code, key.extended};
    }
    for (size_t i = 0; i < builtInKeySequenceCount && keySequenceCount < sizeof keySequences / sizeof keySequences[0]; ++i)
        keySequences[keySequenceCount++] = builtInKeySequences[i];
}
