#include "shownbytes.h"

#include <stdio.h>

std::string shownBytes(const std::string& bytes) {
    std::string text;
    for (unsigned char c : bytes) {
        char escape[8];
        snprintf(escape, sizeof escape, c >= 32 && c < 127 ? "%c" : "\\x%02X", c);
        text += escape;
    }
    return text;
}
