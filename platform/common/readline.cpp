// Typed-line input: the prompt, then the typed characters echoed up to
// Enter; at most 255 characters, a beep for each one more.
#include "../platform.h"

enum { longestLine = 255, keyEnter = 13, keyBackspace = 8, keyDelete = 127, keyEscape = 27 };

static void eraseLastCell() {
    int row = cursorRow();
    int column = cursorColumn();
    if (column > 1) {
        --column;
    } else if (row > 1) {
        --row;
        column = 80;
    } else {
        return;
    }
    moveCursor(row, column);
    writeGlyphs(Text(" "), false);
    moveCursor(row, column);
}

Text readLine(const Text& prompt) {
    writeText(prompt, false);
    Text line;
    uint8_t keyBytes[longestLine];  // a typed character may be several UTF-8 bytes
    int characters = 0;
    for (;;) {
        Text key = pollKey();
        if (key.length == 0) {
            idle();
            continue;
        }
        uint8_t first = static_cast<uint8_t>(key.bytes[0]);
        if (first == 0 || first == keyEscape) continue;
        if (first == keyEnter) break;
        if (first == keyBackspace || first == keyDelete) {
            if (characters == 0) continue;
            --characters;
            line.length -= keyBytes[characters];
            eraseLastCell();
            continue;
        }
        if (characters == longestLine) {
            beep();
            continue;
        }
        appendText(line, key);
        keyBytes[characters++] = static_cast<uint8_t>(key.length);
        writeText(key, false);
    }
    writeText(Text(), true);
    return line;
}
