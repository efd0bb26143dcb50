// Names and commands made of control characters and escape sequences are
// shown cell by cell as their code page 437 glyphs, on the main screen and
// in the editor's listing.
#include <string>
#include <vector>

#include "machine.h"

namespace {

struct HostileName {
    std::string stored;  // the item's bytes
    std::string shown;   // the glyphs of its cells
};

std::string byteRange(int from, int to) {
    std::string bytes;
    for (int b = from; b <= to; ++b) bytes += static_cast<char>(b);
    return bytes;
}

// Each fits the room of its entry (23 cells) and holds no byte the line cannot.
const std::vector<HostileName>& hostileNames() {
    static const std::vector<HostileName> names = {
        {byteRange(1, 21), byteRange(1, 21)},
        {byteRange(22, 25) + byteRange(27, 31) + "\x7F", byteRange(22, 25) + byteRange(27, 31) + "\x7F"},
        {"\x1B[2J\x1B[H\x1B" "c", "\x1B[2J\x1B[H\x1B" "c"},
        {"\x1B]0;title\x07\x1B#8", "\x1B]0;title\x07\x1B#8"},
        {"\x1B(0lqk\x0E\x0F\x1B[?1049h", "\x1B(0lqk\x0E\x0F\x1B[?1049h"},
        {"\x9B" "31m\x90q\x9C\x84\x85", "\x9B" "31m\x90q\x9C\x84\x85"},  // 8-bit controls: not UTF-8
        {"\xC2\x9B" "31m\xC2\x85|\xE2\x80\xA8|", "?31m?|?|"},           // C1 controls and LS in UTF-8
        {"\r\n\t\b\a\f\v", "\r\n\t\b\a\f\v"},
        {"\xFF\xFE\xC0\xAF\xED\xA0\x80", "\xFF\xFE\xC0\xAF\xED\xA0\x80"},  // never valid UTF-8
    };
    return names;
}

std::string cells(const ScreenShot& shot, int row, int column, size_t count) {
    return rowText(shot, row).substr(static_cast<size_t>(column - 1), count);
}

const ScreenShot* lastShot(const char* reason, int row, const char* beginning) {
    const ScreenShot* found = nullptr;
    for (const ScreenShot& shot : screenShots)
        if (shot.reason == reason && rowText(shot, row).rfind(beginning, 0) == 0) found = &shot;
    return found;
}

class HostileNames : public Machine {};

TEST_F(HostileNames, ControlBytesAreShownAsTheirGlyphs) {
    std::string commands[9], names[9];
    for (int k = 0; k < 9; ++k) {
        names[k] = hostileNames()[static_cast<size_t>(k)].stored;
        commands[k] = hostileNames()[static_cast<size_t>(8 - k)].stored;
    }
    writeFolders("", "Games", "Work", "Tools");
    writeFile("Games.dat", shortcutLine(commands, names));
    scriptWait(1);
    scriptKey("c");
    scriptKey("0");
    scriptKey("Q");
    runProgram();

    const ScreenShot* main = lastShot("key", 6, "\xD6");
    ASSERT_NE(main, nullptr);
    const int places[3] = {4, 29, 54};
    for (int k = 0; k < 9; ++k) {
        const HostileName& n = hostileNames()[static_cast<size_t>(k)];
        EXPECT_EQ(cells(*main, 7 + k / 3, places[k % 3], n.shown.size()), n.shown) << "name " << k + 1;
    }
    EXPECT_EQ(rowText(*main, 1).substr(34, 13), "OrvikPOS v3.2") << screenText(*main);
    EXPECT_EQ(cells(*main, 19, 1, 18), "CURRENT DIRECTORY:") << screenText(*main);

    const ScreenShot* listing = lastShot("key", 1, "Program Change");
    ASSERT_NE(listing, nullptr);
    for (int k = 0; k < 9; ++k) {
        std::string row = std::to_string(k + 1) + "-" + hostileNames()[static_cast<size_t>(k)].shown + " [" +
                          hostileNames()[static_cast<size_t>(8 - k)].shown + "]";
        EXPECT_EQ(cells(*listing, 3 + k, 1, row.size()), row) << "listing of shortcut " << k + 1;
    }
}

}  // namespace
