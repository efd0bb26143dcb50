// The sixel encoder read back by libsixel: the whole frame, and then only
// the changed pixels painted over the picture the images before left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "frames.h"
#include "platform/memory/framebuffer.h"
#include "platform/posix/graphics/sixel.h"
#include "sixelstream.h"

namespace {

// Indexed by sixel register number: register n is expected to hold colour n, written as 0xRRGGBB.
const uint32_t vgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Sixel colours are percentages: 170 and 85 come back within one percent.
void expectVgaRegisters(const SixelImage& image, const std::string& where) {
    // Just the registers that some pixel uses are compared. transparentPixel names no register, so
    // it has to be erased before the lookup below.
    std::set<int> used(image.picture.pixels.begin(), image.picture.pixels.end());
    used.erase(transparentPixel);
    for (int colour : used) {
        // Keeps the indexing below in range. An ASSERT in a helper returns from the helper alone,
        // so the calling test goes on after it.
        ASSERT_LT(colour, static_cast<int>(image.registers.size())) << where;
        for (int shift : {16, 8, 0}) {
            // The tolerance covers the trip through percentages: 170 is sent as (170 * 100 + 127)
            // / 255 = 67 percent, which is 170.85 of 255, and 85 is sent as 33 percent, which is
            // 84.15.
            int got = image.registers[colour] >> shift & 0xFF, wanted = vgaColours[colour] >> shift & 0xFF;
            EXPECT_LE(std::abs(got - wanted), 3) << where << ": register " << colour;
        }
    }
}

std::unique_ptr<ImageScale> scaleFor(int cellWidth, int cellHeight) {
    auto scale = std::make_unique<ImageScale>();
    setImageScale(*scale, cellWidth, cellHeight);
    return scale;
}

std::vector<SixelImage> decoded(const Text& stream, const std::string& where) {
    std::vector<SixelImage> images;
    std::string problem;
    // A failed decode is recorded without stopping, and the images read before the failure are
    // still returned; callers that index the result assert its size first.
    EXPECT_TRUE(decodeSixelStream(stream, images, problem)) << where << ": " << problem;
    return images;
}

class SixelFrames : public ScreensaverFrames {};

// A frame the terminal is not known to show, as the first frame of a screensaver.
void encodeWholeFrame(const FramePixels& frame, const ImageScale& scale, Text& out) {
    encodeSixelChanges(frame, unknownFrame(), scale, out);
}

TEST_F(SixelFrames, TheWholeFrameDecodesToTheFrameScaledToTheCells) {
    struct Case {
        int lines, cellWidth, cellHeight;
    };
    const Case cases[] = {{1, 8, 16},   {3, 8, 19},    {1000, 10, 20}, {1000, 7, 13},
                          {20000, 9, 18}, {20000, 6, 11}, {1000, 1, 1}};
    for (const Case& c : cases) {
        std::ostringstream where;
        where << c.lines << " lines, cells " << c.cellWidth << " x " << c.cellHeight;
        const Picture& frame = frameAfter(c.lines);
        auto scale = scaleFor(c.cellWidth, c.cellHeight);
        Text stream;
        encodeWholeFrame(asFrame(frame), *scale, stream);
        std::vector<SixelImage> images = decoded(stream, where.str());
        ASSERT_EQ(images.size(), 1u) << where.str();
        EXPECT_EQ(images[0].row, 1) << where.str();
        EXPECT_EQ(firstDifference(images[0].picture, scaledPicture(asFrame(frame), c.cellWidth, c.cellHeight)), "")
            << where.str();
        expectVgaRegisters(images[0], where.str());
    }
}

TEST_F(SixelFrames, AReportedCellSizeOutOfRangeIsTakenAtTheNearestLimit) {
    const Picture& frame = frameAfter(1000);
    // Tries both limits at once: the width -3 is raised to 1 and the height 500 lowered to
    // maxCellHeight, the cell size the expected picture is scaled to.
    auto scale = scaleFor(-3, 500);
    Text stream;
    encodeWholeFrame(asFrame(frame), *scale, stream);
    std::vector<SixelImage> images = decoded(stream, "cells -3 x 500");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(firstDifference(images[0].picture, scaledPicture(asFrame(frame), 1, maxCellHeight)), "");
}

// Where the image paints a pixel that did not change, or leaves one that did.
std::string paintedUnlikeChanges(const Picture& image, const Picture& before, const Picture& after) {
    // One index serves all three pictures, so they must have the same width and height.
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        bool painted = image.pixels[i] != transparentPixel, changed = before.pixels[i] != after.pixels[i];
        if (painted != changed)
            return std::string(painted ? "painted unchanged" : "left changed") + " pixel (" +
                   std::to_string(i % image.width) + ", " + std::to_string(i / image.width) + ")";
    }
    return "";
}

// The last image row with a changed pixel.
int lastChangedRow(const Picture& before, const Picture& after) {
    // Stays -1 when the pictures are equal. Both must have the same size; a row is compared as
    // width bytes, one to a pixel.
    int last = -1;
    for (int y = 0; y < after.height; ++y)
        if (std::memcmp(&before.pixels[static_cast<size_t>(y) * after.width],
                        &after.pixels[static_cast<size_t>(y) * after.width], after.width) != 0)
            last = y;
    return last;
}

// Each frame's image painted over the picture the ones before it left: the
// screensaver's frames one after another, as the terminal shows them.
TEST_F(SixelFrames, EachImagePaintsOnlyTheChangedPixelsOverThePictureBefore) {
    const int lines[] = {1, 100, 101, 1000, 1260, 5000, 20000};
    for (auto [cellWidth, cellHeight] : {std::pair{8, 16}, std::pair{10, 20}, std::pair{7, 13}, std::pair{12, 24}}) {
        auto scale = scaleFor(cellWidth, cellHeight);
        Picture shown = blankPicture(80 * cellWidth, 25 * cellHeight);
        // The address of unknownFrame() doubles as the mark of the first round, tested below.
        const FramePixels* before = &unknownFrame();
        for (int count : lines) {
            std::ostringstream where;
            where << "cells " << cellWidth << " x " << cellHeight << ", the frame after " << count << " lines";
            const Picture& frame = frameAfter(count);
            Picture wanted = scaledPicture(asFrame(frame), cellWidth, cellHeight);
            Text stream;
            encodeSixelChanges(asFrame(frame), *before, *scale, stream);
            std::vector<SixelImage> images = decoded(stream, where.str());
            ASSERT_EQ(images.size(), 1u) << where.str();
            const SixelImage& image = images[0];
            EXPECT_EQ(image.row, 1) << where.str();
            // The first image paints the whole frame, including pixels that already match the
            // blank picture, so painted and changed pixels can be compared from the second image
            // on.
            if (before != &unknownFrame()) {
                // The image may end above the bottom of the screen. Pixels are stored row by row
                // from the top and the widths agree, so a longer vector just gains transparent
                // rows below, which count as unpainted.
                Picture full = image.picture;
                full.height = wanted.height;
                full.pixels.resize(wanted.pixels.size(), transparentPixel);
                EXPECT_EQ(paintedUnlikeChanges(full, shown, wanted), "") << where.str();
                // A band is six rows: a last change in row 20 gives 20 / 6 * 6 + 6 = 24. In a
                // picture of 400 rows, row 399 gives 402, which is cut to 400.
                EXPECT_EQ(image.picture.height, std::min(lastChangedRow(shown, wanted) / 6 * 6 + 6, wanted.height))
                    << where.str() << ": the image ends with the last band that changed";
            }
            expectVgaRegisters(image, where.str());
            // Must follow the checks above, which need the picture as it was before this image.
            // The result carries over to the next round, as it would on a terminal.
            applySixelImages(shown, images, cellHeight);
            EXPECT_EQ(firstDifference(shown, wanted), "") << where.str();
            // Points into the frame that frameAfter returned, so that frame must stay valid and
            // unchanged when the next round calls frameAfter again.
            before = &asFrame(frame);
        }
    }
}

TEST(SixelChanges, TheImageSkipsTheBandsAboveTheFirstChangeAndEndsWithTheLast) {
    // 8 x 16 cells: image row y shows frame row (2y + 1) * 480 / 800; frame
    // rows 2, 8, ..., 20, ... fall between image rows and are never shown.
    struct Case {
        std::vector<int> frameRows;
        std::string image;  // bands skipped + the image's height; "" for none
    };
    // Frame rows 18 and 19 are shown by image rows 15 (31 * 480 / 800 = 18) and 16 (33 * 480 / 800
    // = 19). Both lie in band 2, rows 12 to 17, so two bands are skipped and the height is 18. Row
    // 20 falls between image rows 16 and 17, so changing it gives no image.
    const Case cases[] = {
        {{}, ""}, {{20}, ""}, {{0}, "0+6"}, {{18, 19}, "2+18"}, {{240}, "33+204"}, {{0, 240, 479}, "0+400"},
        {{40, 21}, "2+36"},
    };
    static FramePixels before, after;
    for (int y = 0; y < graphicsHeight; ++y)
        for (int x = 0; x < graphicsWidth; ++x) before[y][x] = after[y][x] = static_cast<uint8_t>((x / 3 + y) % 16);
    auto scale = scaleFor(8, 16);
    for (const Case& c : cases) {
        std::ostringstream rows;
        for (int y : c.frameRows) rows << y << " ";
        // Starts each case from equal frames, or the changes of earlier cases would add up.
        std::memcpy(after, before, sizeof after);
        // One step round the 16 colours differs from the old colour and is still a valid one.
        for (int y : c.frameRows) after[y][100] = static_cast<uint8_t>((after[y][100] + 1) % 16);
        Text stream;
        encodeSixelChanges(after, before, *scale, stream);
        std::string all(stream.bytes, stream.length);
        std::ostringstream image;
        for (const SixelImage& decodedImage : decoded(stream, rows.str())) {
            // The skipped bands are counted in the raw bytes, since the decoded picture does not
            // tell them from transparent rows. After the raster attributes, as in "1;1;640;18--#,
            // the digits and semicolons are passed over and the hyphens up to the next other
            // character counted: here 2.
            size_t start = all.find("\"1;1;");
            start = all.find_first_not_of("0123456789;", start + 5);
            image << all.find_first_not_of('-', start) - start << "+" << decodedImage.picture.height;
        }
        EXPECT_EQ(image.str(), c.image) << "frame rows " << rows.str();
    }
}

// The image as the format spells it, pixel by pixel in image space: the
// encoder's fast paths (frame columns as units, runs found a word at a time)
// must give exactly these bytes.
std::string plainSixelChanges(const FramePixels& frame, const FramePixels& shown, const ImageScale& scale) {
    // Rounds up, so that a last band of fewer than six rows counts: 400 rows make 67 bands, the
    // last with four.
    int width = scale.width, height = scale.height, bands = (height + 5) / 6;
    // The sixels of each band and colour; a band that holds none is empty.
    std::vector<std::vector<std::vector<int>>> sixels(bands);
    int first = -1, last = -1;
    for (int band = 0; band < bands; ++band) {
        for (int j = 0; j < 6 && band * 6 + j < height; ++j) {
            const uint8_t* now = frame[scale.sourceY[band * 6 + j]];
            const uint8_t* before = shown[scale.sourceY[band * 6 + j]];
            for (int x = 0; x < width; ++x) {
                int colour = now[scale.sourceX[x]];
                if (colour == before[scale.sourceX[x]]) continue;
                // Both resizes take effect at the first change of the band or colour and keep the
                // bits already set after that.
                sixels[band].resize(16);
                sixels[band][colour].resize(width);
                // The top row of a band is the lowest bit of its sixel.
                sixels[band][colour][x] |= 1 << j;
                if (first < 0) first = band;
                last = band;
            }
        }
    }
    // Without a change there is no output at all, not even the cursor move.
    if (first < 0) return "";
    // The cursor goes to the top left cell, and the second parameter, 1, leaves unpainted pixels
    // as they are on the screen. The raster attributes give a 1:1 aspect, the width and the height
    // down to the last changed band; one hyphen then skips each unchanged band at the top.
    std::string image = "\x1b[1;1H\x1bP0;1;0q\"1;1;" + std::to_string(width) + ";" +
                        std::to_string(std::min(last * 6 + 6, height)) + std::string(first, '-');
    std::vector<bool> defined(16);
    for (int band = first; band <= last; ++band) {
        // An unchanged band between two changed ones holds no colours, so this hyphen is its whole
        // output.
        if (band > first) image += '-';
        bool firstColour = true;
        for (int colour = 0; colour < static_cast<int>(sixels[band].size()); ++colour) {
            // Empty sixels at the end of the row are dropped, and a colour left with none is
            // passed over. Those before or between painted ones stay, as they hold the position.
            std::vector<int>& row = sixels[band][colour];
            while (!row.empty() && row.back() == 0) row.pop_back();
            if (row.empty()) continue;
            // Returns to the left edge of the same band, so that the next colour is laid over the
            // one before.
            if (!firstColour) image += '$';
            firstColour = false;
            // A register is defined once in an image, where it is first used, and selected again
            // in each band that uses it.
            if (!defined[colour]) {
                image += "#" + std::to_string(colour) + ";2";
                for (int shift : {16, 8, 0})
                    image += ";" + std::to_string(((vgaColours[colour] >> shift & 0xFF) * 100 + 127) / 255);
                defined[colour] = true;
            }
            image += "#" + std::to_string(colour);
            for (size_t x = 0, run; x < row.size(); x += run) {
                // The inner loop sets run before the outer one steps by it, and it is at least 1,
                // so x moves on.
                for (run = 1; x + run < row.size() && row[x + run] == row[x];) ++run;
                // Six bits give 0 to 63, which become the characters '?' to '~'.
                char sixel = static_cast<char>('?' + row[x]);
                // A run of three is as long spelt out as it is counted, "~~~" against "!3~", and
                // stays plain; from four on the count is shorter.
                image += run > 3 ? "!" + std::to_string(run) + sixel : std::string(run, sixel);
            }
        }
    }
    return image + "\x1b\\";
}

// The screensaver's lines, rasterised one frame at a time at several paces
// (a first frame against nothing shown, the launcher's 400 lines a frame, a
// few lines, a burst that fills the fan), at cell sizes narrower and wider
// than the frame and on 24 rows.
TEST(SixelChanges, EveryFrameIsTheImageThePixelsSpellOut) {
    struct Case {
        int cellWidth, cellHeight, rows;
    };
    const Case cases[] = {{10, 20, 25}, {8, 16, 25}, {7, 13, 25}, {1, 1, 25}, {12, 24, 24}, {33, 5, 25}, {20, 41, 25}};
    const int paces[] = {1, 400, 400, 400, 400, 400, 400, 400, 400, 7, 7, 3, 1, 20000, 400};
    // Must hold at least the sum of the paces, 23619, because drawn runs on through them without
    // starting again.
    std::vector<SequenceLine> lines = sequenceLines(24000);
    for (const Case& c : cases) {
        auto scale = scaleFor(c.cellWidth, c.cellHeight);
        // Changes the scale set just before, so it has to come after scaleFor and before the first
        // encoding.
        fitImageToRows(*scale, c.rows);
        Picture before = blankPicture(graphicsWidth, graphicsHeight), now = before;
        // The picture shown starts as unknownPixel throughout, so the first image has to paint the
        // whole frame, black pixels included.
        std::memset(before.pixels.data(), unknownPixel, before.pixels.size());
        size_t drawn = 0;
        for (int pace : paces) {
            for (int i = 0; i < pace; ++i, ++drawn)
                rasterise(now, 350, 350, lines[drawn].x, lines[drawn].y, lines[drawn].colour);
            Text stream;
            encodeSixelChanges(asFrame(now), asFrame(before), *scale, stream);
            std::string got(stream.bytes, stream.length);
            std::string wanted = plainSixelChanges(asFrame(now), asFrame(before), *scale);
            // Stops at the end of the shorter string, so at is a valid start for both substr calls
            // even when one string is a prefix of the other.
            size_t at = std::mismatch(got.begin(), got.end(), wanted.begin(), wanted.end()).first - got.begin();
            EXPECT_TRUE(got == wanted) << "cells " << c.cellWidth << " x " << c.cellHeight << " on " << c.rows
                                       << " rows, after " << drawn << " lines: the bytes differ from byte " << at
                                       << " of " << wanted.size() << ": " << got.substr(at, 40) << " against "
                                       << wanted.substr(at, 40);
            before = now;
        }
    }
}

// xterm defines a register without selecting it, so a definition is
// followed by the selection of the same register.
TEST_F(SixelFrames, EveryRegisterDefinedIsThenSelected) {
    auto scale = scaleFor(10, 20);
    Text stream;
    encodeWholeFrame(asFrame(frameAfter(1000)), *scale, stream);
    std::string all(stream.bytes, stream.length);
    int definitions = 0;
    // Finds the definitions, such as #4;2;67;0;0. The components of these colours are 0, 33, 67 or
    // 100 percent, so ";2;" does not turn up inside one.
    for (size_t at = all.find(";2;"); at != std::string::npos; at = all.find(";2;", at + 1)) {
        size_t hash = all.rfind('#', at);
        // For #4;2;67;0;0#4 this is "#4", and end is the position of the second hash sign.
        std::string selection = all.substr(hash, at - hash);
        size_t end = all.find_first_not_of("0123456789;", at + 1);
        EXPECT_EQ(all.substr(end, selection.size()), selection) << "at byte " << end;
        ++definitions;
    }
    // The frame after 1000 lines uses all 16 colours, and each is defined once however many bands
    // it appears in.
    EXPECT_EQ(definitions, 16);
}

}  // namespace
