// The sixel encoder read back by libsixel: the whole frame, and only the
// changed cell rows painted over the previous image.
#include <gtest/gtest.h>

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

const uint32_t vgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// Sixel colours are percentages: 170 and 85 come back within one percent.
void expectVgaRegisters(const SixelImage& image, const std::string& where) {
    std::set<int> used(image.picture.pixels.begin(), image.picture.pixels.end());
    for (int colour : used) {
        ASSERT_LT(colour, static_cast<int>(image.registers.size())) << where;
        for (int shift : {16, 8, 0}) {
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
    EXPECT_TRUE(decodeSixelStream(stream, images, problem)) << where << ": " << problem;
    return images;
}

class SixelFrames : public ScreensaverFrames {
protected:
    // The frame after this many lines, drawn once per test.
    const Picture& frameAfter(int lines) {
        auto found = frames.find(lines);
        if (found != frames.end()) return found->second;
        virtualStart();
        drawLines(lines);
        return frames.emplace(lines, pictureOf(frameBuffer)).first->second;
    }
    std::map<int, Picture> frames;
};

// A frame with every row changed, as the first frame of a screensaver.
void encodeWholeFrame(const FramePixels& frame, const ImageScale& scale, Text& out) {
    std::vector<uint32_t> every(graphicsHeight / 32 + 1, ~0u);
    encodeSixelDownToChanges(frame, scale, every.data(), out);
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
    auto scale = scaleFor(-3, 500);
    Text stream;
    encodeWholeFrame(asFrame(frame), *scale, stream);
    std::vector<SixelImage> images = decoded(stream, "cells -3 x 500");
    ASSERT_EQ(images.size(), 1u);
    EXPECT_EQ(firstDifference(images[0].picture, scaledPicture(asFrame(frame), 1, maxCellHeight)), "");
}

// Cell row r is sent when an image row in it shows a marked frame row.
std::set<int> cellRowsShowing(const std::vector<int>& frameRows, int cellHeight) {
    int height = 25 * cellHeight;
    std::set<int> marked(frameRows.begin(), frameRows.end()), rows;
    for (int y = 0; y < height; ++y)
        if (marked.count((2 * y + 1) * 480 / (2 * height))) rows.insert(y / cellHeight + 1);
    return rows;
}

std::vector<uint32_t> markedRows(const std::vector<int>& frameRows) {
    std::vector<uint32_t> bits(graphicsHeight / 32 + 1, 0);
    for (int y : frameRows) bits[y >> 5] |= 1u << (y & 31);
    return bits;
}

TEST_F(SixelFrames, ChangedRowsPaintedOverThePreviousImageGiveTheNewFrame) {
    const Picture& before = frameAfter(100);
    const Picture& after = frameAfter(1000);
    std::vector<int> differing;
    for (int y = 0; y < graphicsHeight; ++y)
        if (std::memcmp(&before.pixels[y * 640], &after.pixels[y * 640], 640) != 0) differing.push_back(y);
    ASSERT_FALSE(differing.empty());
    std::vector<uint32_t> bits = markedRows(differing);
    for (auto [cellWidth, cellHeight] : {std::pair{8, 16}, std::pair{10, 20}, std::pair{7, 13}, std::pair{12, 24}}) {
        std::ostringstream where;
        where << "cells " << cellWidth << " x " << cellHeight;
        auto scale = scaleFor(cellWidth, cellHeight);
        Text stream;
        encodeSixelDownToChanges(asFrame(after), *scale, bits.data(), stream);
        std::vector<SixelImage> images = decoded(stream, where.str());
        Picture shown = scaledPicture(asFrame(before), cellWidth, cellHeight);
        applySixelImages(shown, images, cellHeight);
        EXPECT_EQ(firstDifference(shown, scaledPicture(asFrame(after), cellWidth, cellHeight)), "") << where.str();
        std::set<int> sent;
        for (const SixelImage& image : images) {
            EXPECT_EQ(image.picture.height % cellHeight, 0) << where.str() << ": image at row " << image.row;
            for (int row = image.row; row < image.row + image.picture.height / cellHeight; ++row)
                EXPECT_TRUE(sent.insert(row).second) << where.str() << ": row " << row << " sent twice";
        }
        std::set<int> fromTheTop;
        for (int row = 1; row <= *cellRowsShowing(differing, cellHeight).rbegin(); ++row) fromTheTop.insert(row);
        EXPECT_EQ(sent, fromTheTop) << where.str();
    }
}

TEST(SixelChanges, FromTheTopDownToTheLastMarkedCellRowIsOneImage) {
    // 8 x 16 cells: image row y shows frame row (2y + 1) * 480 / 800; frame
    // rows 2, 8, ..., 20, ... fall between image rows and are never shown.
    struct Case {
        std::vector<int> frameRows;
        std::string images;
    };
    const Case cases[] = {
        {{}, ""}, {{20}, ""}, {{0}, "1+1"}, {{18, 19}, "1+2"}, {{0, 240, 479}, "1+25"}, {{40, 21}, "1+3"},
    };
    static FramePixels frame;
    for (int y = 0; y < graphicsHeight; ++y)
        for (int x = 0; x < graphicsWidth; ++x) frame[y][x] = static_cast<uint8_t>((x / 3 + y) % 16);
    auto scale = scaleFor(8, 16);
    for (const Case& c : cases) {
        std::ostringstream rows;
        for (int y : c.frameRows) rows << y << " ";
        std::vector<uint32_t> bits = markedRows(c.frameRows);
        Text stream;
        encodeSixelDownToChanges(frame, *scale, bits.data(), stream);
        std::ostringstream images;
        for (const SixelImage& image : decoded(stream, rows.str())) {
            images << (images.tellp() > 0 ? " " : "") << image.row << "+" << image.picture.height / 16;
            int cellRows = image.picture.height / 16;
            Picture top = blankPicture(640, 16 * cellRows);
            Picture whole = scaledPicture(frame, 8, 16);
            std::memcpy(top.pixels.data(), whole.pixels.data(), top.pixels.size());
            EXPECT_EQ(firstDifference(image.picture, top), "") << "frame rows " << rows.str();
        }
        EXPECT_EQ(images.str(), c.images) << "frame rows " << rows.str();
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
    for (size_t at = all.find(";2;"); at != std::string::npos; at = all.find(";2;", at + 1)) {
        size_t hash = all.rfind('#', at);
        std::string selection = all.substr(hash, at - hash);
        size_t end = all.find_first_not_of("0123456789;", at + 1);
        EXPECT_EQ(all.substr(end, selection.size()), selection) << "at byte " << end;
        ++definitions;
    }
    EXPECT_EQ(definitions, 16);
}

}  // namespace
