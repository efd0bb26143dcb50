// The character presenter on small hand-made pixel blocks: per cell the
// glyph and the two colours that leave the fewest pixels mismatched.
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <utility>

#include "frames.h"
#include "platform/posix/graphics/blocks.h"

namespace {

// Rows of a cell's 8 frame pixels, each repeated 'count' times; hex digits
// are colours, '.' is black.
struct ArtRows {
    int count;
    const char* pixels;
};

struct Case {
    const char* what;
    BlockGlyphs glyphs;
    int backgroundColours;
    int row, column;  // 1-based cell
    std::vector<ArtRows> art;
    int32_t codePoint;
    int foreground, background;
};

const char* glyphsName(BlockGlyphs glyphs) {
    const char* names[] = {"half blocks", "quadrants", "sextants", "braille", "whole cells"};
    return names[glyphs];
}

TEST(BlockPresenter, ChoosesTheGlyphAndColoursThatBestMatchTheCell) {
    // Cell row 1 is frame rows 0-18: halves 0-8 and 9-18, sextant thirds
    // 0-5, 6-11 and 12-18, braille quarters 0-3, 4-8, 9-13 and 14-18.
    const Case cases[] = {
        {"upper and lower half", halfBlocks, 16, 1, 1, {{9, "99999999"}, {10, "44444444"}}, 0x2580, 9, 4},
        {"dark over bright", halfBlocks, 16, 1, 1, {{9, "........"}, {10, "cccccccc"}}, 0x2580, 0, 12},
        {"bright cannot be a background", halfBlocks, 8, 1, 1, {{9, "........"}, {10, "cccccccc"}}, 0x2584, 12, 0},
        {"the majority of each half", halfBlocks, 16, 1, 1,
         {{5, "99999999"}, {4, "cccccccc"}, {10, "cccccccc"}}, 0x2580, 9, 12},
        {"solid bright, 16 backgrounds", halfBlocks, 16, 1, 1, {{19, "eeeeeeee"}}, 0x20, 14, 14},
        {"solid bright, 8 backgrounds", halfBlocks, 8, 1, 1, {{19, "eeeeeeee"}}, 0x2588, 14, 0},
        {"a tie goes to the lower colour", halfBlocks, 16, 1, 1, {{9, "3333aaaa"}, {10, "........"}}, 0x2580, 3, 0},
        {"each pixel of mixed rows counted", halfBlocks, 16, 1, 1, {{9, "99999cc."}, {10, "ccc.3333"}}, 0x2580, 9,
         3},
        {"a thin line is outvoted", halfBlocks, 16, 1, 1, {{9, "........"}, {1, "aaaaaaaa"}, {9, "........"}}, 0x20,
         0, 0},
        {"a cell of the fifth row, last column", halfBlocks, 16, 5, 80, {{10, "aaaaaaaa"}, {10, "dddddddd"}}, 0x2580,
         10, 13},
        {"upper left quadrant", quadrantBlocks, 16, 1, 1, {{9, "cccc1111"}, {10, "11111111"}}, 0x2598, 12, 1},
        {"diagonal quadrants", quadrantBlocks, 16, 1, 1, {{9, "33335555"}, {10, "55553333"}}, 0x259A, 3, 5},
        {"the two colours of three that mismatch least", quadrantBlocks, 16, 1, 1,
         {{9, "cccccccc"}, {7, "1111eeee"}, {3, "11111111"}}, 0x2580, 12, 1},
        {"middle third", sextantBlocks, 16, 1, 1, {{6, "........"}, {6, "22222222"}, {7, "........"}}, 0x1FB30, 0, 2},
        {"left column is the half block", sextantBlocks, 16, 1, 1, {{19, "bbbb...."}}, 0x258C, 11, 0},
        {"upper two right sextants in white", sextantBlocks, 8, 1, 1, {{12, "....ffff"}, {7, "........"}}, 0x1FB09,
         15, 0},
        {"one braille dot", brailleDots, 16, 1, 1, {{4, "ffff...."}, {15, "........"}}, 0x2801, 15, 0},
        {"the fewer parts become the dots", brailleDots, 16, 1, 1, {{14, "66666666"}, {5, "6666...."}}, 0x2880, 0, 6},
        {"bright dots stay dots", brailleDots, 8, 1, 1, {{14, "eeeeeeee"}, {5, "eeee...."}}, 0x287F, 14, 0},
        {"a whole cell of the majority", wholeCells, 8, 1, 1, {{9, "22222222"}, {10, "33333333"}}, 0x20, 3, 3},
        {"bright as its dark twin", wholeCells, 8, 1, 1, {{19, "eeeeeeee"}}, 0x20, 6, 6},
        {"bright and dark twins together outvote black", wholeCells, 8, 1, 1,
         {{6, "99999999"}, {7, "11111111"}, {6, "........"}}, 0x20, 1, 1},
        {"mixed bright and dark twins", wholeCells, 8, 1, 1, {{19, "1999222."}}, 0x20, 1, 1},
        {"dark grey is black", wholeCells, 8, 1, 1, {{19, "88888888"}}, 0x20, 0, 0},
        {"bright kept with 16 backgrounds", wholeCells, 16, 3, 40, {{19, "cccccccc"}}, 0x20, 12, 12},
    };
    static FramePixels frame;
    static BlockCounts counts;
    static BlockScreen cells;
    for (const Case& c : cases) {
        std::ostringstream where;
        where << c.what << " (" << glyphsName(c.glyphs) << ", " << c.backgroundColours << " backgrounds)";
        std::memset(frame, 0, sizeof frame);
        int y = (c.row - 1) * 480 / 25;
        for (const ArtRows& rows : c.art)
            for (int i = 0; i < rows.count; ++i, ++y)
                for (int x = 0; x < 8; ++x) {
                    char pixel = rows.pixels[x];
                    frame[y][(c.column - 1) * 8 + x] =
                        static_cast<uint8_t>(pixel == '.' ? 0 : pixel <= '9' ? pixel - '0' : pixel - 'a' + 10);
                }
        ASSERT_EQ(y, c.row * 480 / 25) << where.str() << ": the art fills the cell's frame rows";
        presentBlocks(frame, unknownFrame(), c.glyphs, c.backgroundColours, 25, counts, cells);
        const BlockCell& cell = cells[c.row - 1][c.column - 1];
        EXPECT_EQ((std::vector<int>{cell.codePoint, cell.foreground, cell.background}),
                  (std::vector<int>{c.codePoint, c.foreground, c.background}))
            << where.str() << ": U+" << std::hex << cell.codePoint;
        int others = 0;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                const BlockCell& other = cells[row][column];
                bool blank = other.codePoint == 0x20 && other.foreground == 0 && other.background == 0;
                others += !blank && !(row == c.row - 1 && column == c.column - 1);
            }
        EXPECT_EQ(others, 0) << where.str() << ": cells elsewhere not black";
    }
}

const BlockGlyphs allGlyphs[] = {halfBlocks, quadrantBlocks, sextantBlocks, brailleDots, wholeCells};

// The first cell of the first 'rows' rows where two screens differ; "" when none does.
std::string firstCellDifference(const BlockScreen& got, const BlockScreen& wanted, int rows) {
    for (int row = 0; row < rows; ++row)
        for (int column = 0; column < 80; ++column) {
            const BlockCell& a = got[row][column];
            const BlockCell& b = wanted[row][column];
            if (a.codePoint == b.codePoint && a.foreground == b.foreground && a.background == b.background &&
                a.swappedCodePoint == b.swappedCodePoint)
                continue;
            std::ostringstream out;
            out << "cell " << row + 1 << ", " << column + 1 << ": U+" << std::hex << a.codePoint << std::dec << " "
                << int(a.foreground) << " on " << int(a.background) << ", a fresh look gives U+" << std::hex
                << b.codePoint << std::dec << " " << int(b.foreground) << " on " << int(b.background);
            return out.str();
        }
    return "";
}

class BlockFrames : public ScreensaverFrames {};

// Against the frame before, only the cells with a changed pixel are chosen
// again, and they come out as if the whole frame had been chosen afresh.
TEST_F(BlockFrames, OnlyTheCellsWithChangedPixelsAreChosenAgain) {
    const Picture& before = frameAfter(300);
    const Picture& after = frameAfter(330);
    const BlockCell untouched{0x41, 7, 7, 0};
    static FramePixels shown;
    static BlockCounts counts, freshCounts;
    static BlockScreen fresh, again;
    for (BlockGlyphs glyphs : allGlyphs) {
        presentBlocks(asFrame(after), unknownFrame(), glyphs, 16, 25, freshCounts, fresh);
        std::memset(shown, unknownPixel, sizeof shown);
        presentBlocks(asFrame(before), shown, glyphs, 16, 25, counts, again);
        for (auto& row : again)
            for (BlockCell& cell : row) cell = untouched;
        presentBlocks(asFrame(after), shown, glyphs, 16, 25, counts, again);
        EXPECT_EQ(std::memcmp(shown, asFrame(after), sizeof shown), 0) << glyphsName(glyphs) << ": the shown frame";
        int chosen = 0;
        for (int row = 0; row < 25; ++row)
            for (int column = 0; column < 80; ++column) {
                bool changed = false;
                for (int y = row * 480 / 25; y < (row + 1) * 480 / 25; ++y)
                    changed |= std::memcmp(&before.pixels[y * 640 + column * 8], &after.pixels[y * 640 + column * 8], 8) != 0;
                const BlockCell& got = again[row][column];
                const BlockCell& wanted = changed ? fresh[row][column] : untouched;
                chosen += changed;
                EXPECT_EQ((std::vector<int>{got.codePoint, got.foreground, got.background}),
                          (std::vector<int>{wanted.codePoint, wanted.foreground, wanted.background}))
                    << glyphsName(glyphs) << ", cell " << row + 1 << ", " << column + 1
                    << (changed ? ": changed" : ": unchanged");
            }
        EXPECT_GT(chosen, 0) << glyphsName(glyphs);
        EXPECT_LT(chosen, 80 * 25 / 2) << glyphsName(glyphs);
    }
}

// The screensaver's own lines in bursts, each frame presented against the
// one before with the counts kept from frame to frame: every frame's cells
// are those a fresh look at that frame gives, from the first lines to the
// full fan, in 25 rows and in 24, through a forgotten shown frame (a clear
// to black) and a change of rows, glyphs or backgrounds halfway.
TEST(BlockSequences, EachFrameAgainstTheOneBeforeIsTheFreshPresentationOfIt) {
    enum { frameCount = 16, linesAFrame = 900, switchFrame = frameCount / 2 };
    struct Sequence {
        const char* what;
        int rowsBefore, rowsAfter;        // rows of cells before and from the switch frame
        int forgottenTop, forgottenRows;  // frame rows of the shown frame made unknown at the switch
        bool otherGlyphsBefore;           // the frames before the switch in the next kind of glyphs
        bool otherBackgroundsBefore;      // the frames before the switch in the other count of backgrounds
    };
    const Sequence sequences[] = {
        {"the shown frame forgotten (a clear to black)", 25, 25, 0, 480, false, false},
        {"three frame rows of the shown frame forgotten", 25, 25, 100, 3, false, false},
        {"a resize to 24 rows, the shown frame forgotten", 25, 24, 0, 480, false, false},
        {"25 rows, then 24, the shown frame kept", 25, 24, 0, 0, false, false},
        {"24 rows, then 25, the shown frame kept", 24, 25, 0, 0, false, false},
        {"other glyphs first, the shown frame kept", 25, 25, 0, 0, true, false},
        {"other backgrounds first, the shown frame kept", 25, 25, 0, 0, false, true},
    };
    std::vector<SequenceLine> lines = sequenceLines(frameCount * linesAFrame);
    std::vector<Picture> frames;
    Picture picture = blankPicture(640, 480);
    for (int frame = 0; frame < frameCount; ++frame) {
        for (int i = frame * linesAFrame; i < (frame + 1) * linesAFrame; ++i)
            rasterise(picture, 350, 350, lines[i].x, lines[i].y, lines[i].colour);
        frames.push_back(picture);
    }
    static FramePixels shown;
    static BlockCounts counts, freshCounts;
    static BlockScreen cells, fresh;
    for (const Sequence& sequence : sequences)
        for (BlockGlyphs glyphs : allGlyphs)
            for (int backgrounds : {16, 8}) {
                std::memset(shown, unknownPixel, sizeof shown);
                for (int frame = 0; frame < frameCount; ++frame) {
                    bool after = frame >= switchFrame;
                    int rows = after ? sequence.rowsAfter : sequence.rowsBefore;
                    BlockGlyphs presented =
                        after || !sequence.otherGlyphsBefore ? glyphs : BlockGlyphs((glyphs + 1) % 5);
                    int colours = after || !sequence.otherBackgroundsBefore ? backgrounds : 24 - backgrounds;
                    if (frame == switchFrame)
                        std::memset(shown[sequence.forgottenTop], unknownPixel, sequence.forgottenRows * 640);
                    const FramePixels& pixels = asFrame(frames[frame]);
                    presentBlocks(pixels, shown, presented, colours, rows, counts, cells);
                    presentBlocks(pixels, unknownFrame(), presented, colours, rows, freshCounts, fresh);
                    std::ostringstream where;
                    where << sequence.what << ", " << glyphsName(presented) << ", " << colours << " backgrounds, frame "
                          << frame + 1 << " of " << linesAFrame << " lines each";
                    ASSERT_EQ(firstCellDifference(cells, fresh, rows), "") << where.str();
                    ASSERT_EQ(std::memcmp(shown, pixels, sizeof shown), 0) << where.str() << ": the shown frame";
                }
            }
}

}  // namespace
