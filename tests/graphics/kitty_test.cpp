// The kitty graphics frame taken apart as the terminal reads it: chunks,
// keys, base64, and the RGB pixels of the frame scaled to the cells.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>

#include "frames.h"
#include "platform/memory/framebuffer.h"
#include "platform/posix/graphics/kitty.h"

namespace {

const uint32_t vgaColours[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                                 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

struct Chunk {
    std::map<std::string, std::string> keys;
    std::string payload;
};

// APC G key=value,... ; payload ST, one after another; false on anything else.
bool readChunks(const std::string& stream, std::vector<Chunk>& chunks) {
    size_t at = 0;
    while (at < stream.size()) {
        if (stream.compare(at, 3, "\x1b_G") != 0) return false;
        size_t end = stream.find("\x1b\\", at), semicolon = stream.find(';', at);
        if (end == std::string::npos) return false;
        Chunk chunk;
        std::string keys = stream.substr(at + 3, std::min(semicolon, end) - at - 3);
        std::istringstream pairs(keys);
        for (std::string pair; std::getline(pairs, pair, ',');)
            chunk.keys[pair.substr(0, pair.find('='))] = pair.substr(pair.find('=') + 1);
        if (semicolon < end) chunk.payload = stream.substr(semicolon + 1, end - semicolon - 1);
        chunks.push_back(chunk);
        at = end + 2;
    }
    return true;
}

std::string fromBase64(const std::string& digits) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string bytes;
    uint32_t bits = 0;
    int count = 0;
    for (char digit : digits) {
        if (digit == '=') break;
        bits = bits << 6 | static_cast<uint32_t>(alphabet.find(digit));
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes += static_cast<char>(bits >> count & 0xFF);
        }
    }
    return bytes;
}

class KittyFrames : public ScreensaverFrames {};

TEST_F(KittyFrames, TheFrameIsTheScaledPictureInRgbChunkedAt4096) {
    drawLines(1000);
    Picture frame = pictureOf(frameBuffer);
    // 8 x 16 cells make exactly 250 full chunks; the others end on a short one.
    for (auto [cellWidth, cellHeight] : {std::pair{8, 16}, std::pair{10, 20}, std::pair{1, 1}, std::pair{7, 15}}) {
        std::ostringstream where;
        where << "cells " << cellWidth << " x " << cellHeight;
        auto scale = std::make_unique<ImageScale>();
        setImageScale(*scale, cellWidth, cellHeight);
        Text out;
        encodeKittyFrame(asFrame(frame), *scale, 7, out);
        std::string stream(out.bytes, out.length);
        ASSERT_EQ(stream.compare(0, 6, "\x1b[1;1H"), 0) << where.str() << ": placed at the top-left cell";
        std::vector<Chunk> chunks;
        ASSERT_TRUE(readChunks(stream.substr(6), chunks)) << where.str();
        ASSERT_FALSE(chunks.empty());
        std::map<std::string, std::string> first = chunks[0].keys;
        first.erase("m");
        const std::map<std::string, std::string> wanted = {
            {"a", "T"}, {"f", "24"}, {"s", std::to_string(80 * cellWidth)}, {"v", std::to_string(25 * cellHeight)},
            {"i", "7"}, {"p", "1"},  {"c", "80"}, {"r", "25"}, {"C", "1"}, {"q", "2"}};
        EXPECT_EQ(first, wanted) << where.str();
        std::string digits;
        for (size_t i = 0; i < chunks.size(); ++i) {
            std::map<std::string, std::string> keys = chunks[i].keys;
            EXPECT_EQ(chunks[i].keys["m"], i + 1 < chunks.size() ? "1" : "0") << where.str() << ": chunk " << i;
            keys.erase("m");
            if (i > 0) {
                EXPECT_EQ(keys, (std::map<std::string, std::string>{{"q", "2"}})) << where.str() << ": chunk " << i;
            }
            EXPECT_LE(chunks[i].payload.size(), 4096u) << where.str() << ": chunk " << i;
            EXPECT_EQ(chunks[i].payload.size() % 4, 0u) << where.str() << ": chunk " << i;
            digits += chunks[i].payload;
        }
        std::string rgb = fromBase64(digits);
        Picture expected = scaledPicture(asFrame(frame), cellWidth, cellHeight);
        ASSERT_EQ(rgb.size(), 3 * expected.pixels.size()) << where.str();
        size_t wrong = 0, firstWrong = 0;
        for (size_t i = 0; i < expected.pixels.size(); ++i) {
            uint32_t got = uint32_t{uint8_t(rgb[3 * i])} << 16 | uint32_t{uint8_t(rgb[3 * i + 1])} << 8 |
                           uint8_t(rgb[3 * i + 2]);
            if (got == vgaColours[expected.pixels[i]]) continue;
            if (wrong++ == 0) firstWrong = i;
        }
        EXPECT_EQ(wrong, 0u) << where.str() << ": first at pixel " << firstWrong;
    }
}

}  // namespace
