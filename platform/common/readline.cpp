// Typed-line input: the prompt, then the typed characters echoed up to
// Enter; at most 255 characters, a beep for each one more and for each
// control character. Backspace takes the last character back; Esc and
// Ctrl-U take back the whole line, as DOS's own line input does with Esc.
#include "../platform.h"

enum { longestLine = 255, keyEnter = 13, keyBackspace = 8, keyDelete = 127, keyEscape = 27, keyCtrlU = 21 };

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
        if (first == 0 && key.length == 2) continue;  // an extended key types nothing
        if (first == keyEnter) break;
        if (first == keyBackspace || first == keyDelete || first == keyEscape || first == keyCtrlU) {
            int taken = first == keyEscape || first == keyCtrlU ? characters : characters > 0 ? 1 : 0;
            for (; taken > 0; --taken) {
                --characters;
                line.length -= keyBytes[characters];
                eraseLastCell();
            }
            continue;
        }
        // A control character would split or spoil the command line.
        if (characters == longestLine || first < 32) {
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
