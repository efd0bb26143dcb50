// The glyphs the screensaver takes on the Linux console, chosen from the
// font's Unicode map: maps recorded from a real console (the VGA font and
// console-setup's Lat15-Fixed16, as setfont -ou saves them).
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/posix/consolefont.h"

namespace {

// Lines of "0xGG<tab>U+XXXX U+YYYY...": a glyph and the characters it draws.
std::vector<struct unipair> recordedMap(const std::string& name) {
    std::ifstream file(std::string(FONT_MAPS) + "/" + name);
    std::vector<struct unipair> pairs;
    std::string line;
    while (std::getline(file, line)) {
        size_t at = line.find_first_of(" \t");
        if (at == std::string::npos) continue;
        unsigned short glyph = static_cast<unsigned short>(std::stoul(line.substr(0, at), nullptr, 16));
        for (at = line.find("U+"); at != std::string::npos; at = line.find("U+", at + 2))
            pairs.push_back(unipair{static_cast<unsigned short>(std::stoul(line.substr(at + 2), nullptr, 16)), glyph});
    }
    return pairs;
}

struct MapCase {
    const char* what;
    std::vector<struct unipair> pairs;
    BlockGlyphs expected;
};

TEST(ConsoleFont, HalfBlocksOnlyWhereTheFontMapHasBoth) {
    std::vector<struct unipair> vga = recordedMap("vga.uni"), latin = recordedMap("lat15-fixed16.uni");
    ASSERT_GT(vga.size(), 250u);
    ASSERT_GT(latin.size(), 250u);
    std::vector<struct unipair> upperOnly = latin, lowerOnly = latin;
    upperOnly.push_back(unipair{0x2580, 0xDF});
    lowerOnly.push_back(unipair{0x2584, 0xDC});
    const MapCase cases[] = {
        {"the VGA font", vga, halfBlocks},
        {"Lat15-Fixed16", latin, wholeCells},
        {"Lat15-Fixed16 and the upper half block", upperOnly, wholeCells},
        {"Lat15-Fixed16 and the lower half block", lowerOnly, wholeCells},
        {"an empty map", {}, wholeCells},
    };
    for (const MapCase& c : cases)
        EXPECT_EQ(blockGlyphsForMap(c.pairs.data(), c.pairs.size()), c.expected) << c.what;
}

TEST(ConsoleFont, NoConsoleKeepsTheHalfBlocks) {
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    EXPECT_EQ(consoleBlockGlyphs(pipeEnds[0]), halfBlocks);
    close(pipeEnds[0]);
    close(pipeEnds[1]);
}

}  // namespace
