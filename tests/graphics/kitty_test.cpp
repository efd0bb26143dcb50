// The kitty graphics frames taken apart as the terminal reads them: chunks,
// keys, base64, the PNG read by libpng, and the pixels: the whole image, then
// edits of it whose transparent pixels keep what the image holds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <memory>
#include <sstream>

#include <png.h>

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

// The PNG as RGBA, with its width and height; "" where libpng cannot read it.
std::string pngPixels(const std::string& bytes, int& width, int& height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return "";
    image.format = PNG_FORMAT_RGBA;
    std::string pixels(PNG_IMAGE_SIZE(image), '\0');
    if (!png_image_finish_read(&image, nullptr, &pixels[0], 0, nullptr)) return "";
    width = static_cast<int>(image.width);
    height = static_cast<int>(image.height);
    return pixels;
}

int colourOf(uint32_t rgb) {
    for (int colour = 0; colour < 16; ++colour)
        if (vgaColours[colour] == rgb) return colour;
    return -1;
}

// One command of chunks as the terminal puts it together: the first chunk's
// keys, the payload of them all inflated; "" or what is wrong with it.
struct Command {
    std::map<std::string, std::string> keys;
    std::string pixels;  // RGBA
    int width, height;
};

std::string readCommand(const std::string& stream, Command& command) {
    std::vector<Chunk> chunks;
    if (!readChunks(stream, chunks) || chunks.empty()) return "not graphics commands";
    std::string digits;
    for (size_t i = 0; i < chunks.size(); ++i) {
        std::map<std::string, std::string> keys = chunks[i].keys;
        std::string more = keys["m"];
        keys.erase("m");
        if (more != (i + 1 < chunks.size() ? "1" : "0")) return "chunk " + std::to_string(i) + " with m=" + more;
        // kitty takes a later chunk without a=f as one of an image, not of the frame.
        std::map<std::string, std::string> later = {{"q", "2"}};
        if (chunks[0].keys["a"] == "f") later = {{"a", "f"}, {"r", "1"}, {"q", "2"}};
        if (i > 0 && keys != later) return "chunk " + std::to_string(i) + " with keys other than m and " +
                                           (later.size() == 1 ? "q" : "a=f, r=1 and q");
        if (chunks[i].payload.size() > 4096 || chunks[i].payload.size() % 4 != 0)
            return "chunk " + std::to_string(i) + " of " + std::to_string(chunks[i].payload.size()) + " digits";
        digits += chunks[i].payload;
    }
    command.keys = chunks[0].keys;
    command.keys.erase("m");
    command.pixels = pngPixels(fromBase64(digits), command.width, command.height);
    return command.pixels.empty() ? "a payload that is no PNG" : "";
}

// The image as the terminal holds it.
struct KittyImage {
    Picture picture = blankPicture(0, 0);
    bool placed = false;
};

int number(const std::map<std::string, std::string>& keys, const char* key) {
    auto found = keys.find(key);
    return found == keys.end() ? -1 : std::atoi(found->second.c_str());
}

// The pixels of the PNG painted over the image from (x, y) on: opaque
// ones replace the image's, transparent ones keep them. 'painted' marks the
// pixels replaced.
std::string paint(const Command& command, int x, int y, KittyImage& image, std::vector<bool>& painted) {
    for (int row = 0; row < command.height; ++row)
        for (int column = 0; column < command.width; ++column) {
            const char* pixel = &command.pixels[4 * (static_cast<size_t>(row) * command.width + column)];
            uint8_t alpha = uint8_t(pixel[3]);
            if (alpha == 0) continue;
            int colour = colourOf(uint32_t{uint8_t(pixel[0])} << 16 | uint32_t{uint8_t(pixel[1])} << 8 |
                                  uint8_t(pixel[2]));
            if (alpha != 255 || colour < 0) return "a pixel neither transparent nor one of the 16 colours";
            size_t at = static_cast<size_t>(y + row) * image.picture.width + x + column;
            image.picture.pixels[at] = static_cast<uint8_t>(colour);
            painted[at] = true;
        }
    return "";
}

// A whole image placed over the 80 x 25 cells: every pixel opaque.
std::string applyWhole(const Command& command, uint32_t imageId, KittyImage& image, std::vector<bool>& painted) {
    const std::map<std::string, std::string> wanted = {{"a", "T"},  {"f", "100"}, {"i", std::to_string(imageId)},
                                                       {"p", "1"},  {"c", "80"},  {"r", "25"},
                                                       {"C", "1"},  {"q", "2"}};
    if (command.keys != wanted) return "a whole image's keys unlike a=T,f=100,...";
    image.picture = blankPicture(command.width, command.height);
    painted.assign(image.picture.pixels.size(), false);
    std::string problem = paint(command, 0, 0, image, painted);
    if (problem.empty() && std::find(painted.begin(), painted.end(), false) != painted.end())
        problem = "a whole image with transparent pixels";
    image.placed = problem.empty();
    return problem;
}

// An edit of the root frame, the rectangle of the PNG at x, y.
std::string applyEdit(const Command& command, uint32_t imageId, KittyImage& image, std::vector<bool>& painted) {
    int x = number(command.keys, "x"), y = number(command.keys, "y");
    const std::map<std::string, std::string> wanted = {
        {"a", "f"}, {"r", "1"}, {"f", "100"}, {"i", std::to_string(imageId)}, {"x", std::to_string(x)},
        {"y", std::to_string(y)}, {"q", "2"}};
    if (command.keys != wanted) return "an edit's keys unlike a=f,r=1,f=100,...";
    if (!image.placed) return "an edit before the image";
    if (x < 0 || y < 0 || x + command.width > image.picture.width || y + command.height > image.picture.height)
        return "an edit outside the image";
    painted.assign(image.picture.pixels.size(), false);
    return paint(command, x, y, image, painted);
}

// One frame's output applied to the image: "" or what is wrong with it.
std::string applyKitty(const Text& out, uint32_t imageId, KittyImage& image, std::vector<bool>& painted,
                       bool& whole) {
    std::string stream(out.bytes ? out.bytes : "", out.length);
    whole = stream.compare(0, 6, "\x1b[1;1H") == 0;
    Command command;
    std::string problem = readCommand(whole ? stream.substr(6) : stream, command);
    if (!problem.empty()) return problem;
    return whole ? applyWhole(command, imageId, image, painted) : applyEdit(command, imageId, image, painted);
}

std::unique_ptr<ImageScale> scaleFor(int cellWidth, int cellHeight) {
    auto scale = std::make_unique<ImageScale>();
    if (cellWidth == 0) {
        setFrameSizedImage(*scale);
    } else {
        setImageScale(*scale, cellWidth, cellHeight);
    }
    return scale;
}

class KittyFrames : public ScreensaverFrames {};

TEST_F(KittyFrames, TheWholeFrameIsTheScaledPictureChunkedAt4096) {
    const Picture& frame = frameAfter(1000);
    // Cells of 0 x 0: the frame's own 640 x 480, as the launcher sends it.
    for (auto [cellWidth, cellHeight] : {std::pair{0, 0}, std::pair{8, 16}, std::pair{10, 20}, std::pair{1, 1}, std::pair{7, 15}}) {
        std::ostringstream where;
        where << "cells " << cellWidth << " x " << cellHeight;
        auto scale = scaleFor(cellWidth, cellHeight);
        Text out;
        encodeKittyFrame(asFrame(frame), *scale, 7, out);
        KittyImage image;
        std::vector<bool> painted;
        bool whole = false;
        EXPECT_EQ(applyKitty(out, 7, image, painted, whole), "") << where.str();
        EXPECT_TRUE(whole) << where.str() << ": placed at the top-left cell";
        Picture expected = cellWidth == 0 ? frame : scaledPicture(asFrame(frame), cellWidth, cellHeight);
        EXPECT_EQ(firstDifference(image.picture, expected), "") << where.str();
    }
}

// The rectangle of an edit, from the pixels it painted: each edge holds one.
std::string paintedUnlikeChanges(const std::vector<bool>& painted, const Picture& before, const Picture& after) {
    for (size_t i = 0; i < painted.size(); ++i)
        if (painted[i] != (before.pixels[i] != after.pixels[i]))
            return std::string(painted[i] ? "painted unchanged" : "left changed") + " pixel (" +
                   std::to_string(i % after.width) + ", " + std::to_string(i / after.width) + ")";
    return "";
}

// The screensaver's frames one after another, each sent against the one
// before: the image the terminal holds is the frame after every one.
TEST_F(KittyFrames, EditsOfTheImageGiveEachFrameAndPaintOnlyWhatChanged) {
    const int lines[] = {1, 100, 101, 1000, 1260, 5000, 20000};
    for (auto [cellWidth, cellHeight] : {std::pair{0, 0}, std::pair{10, 20}, std::pair{7, 13}}) {
        auto scale = scaleFor(cellWidth, cellHeight);
        KittyImage image;
        const FramePixels* before = &unknownFrame();
        Picture shown = blankPicture(scale->width, scale->height);
        for (int count : lines) {
            std::ostringstream where;
            where << "cells " << cellWidth << " x " << cellHeight << ", the frame after " << count << " lines";
            const Picture& frame = frameAfter(count);
            Picture wanted = cellWidth == 0 ? frame : scaledPicture(asFrame(frame), cellWidth, cellHeight);
            Text out;
            encodeKittyChanges(asFrame(frame), *before, *scale, 1, out);
            std::vector<bool> painted;
            bool whole = false;
            ASSERT_EQ(applyKitty(out, 1, image, painted, whole), "") << where.str();
            long changed = 0;
            for (size_t i = 0; i < wanted.pixels.size(); ++i) changed += wanted.pixels[i] != shown.pixels[i];
            bool most = before == &unknownFrame() || 2 * changed > static_cast<long>(wanted.pixels.size());
            EXPECT_EQ(whole, most) << where.str() << ": the whole image where most of it changed, else an edit";
            if (!whole) {
                EXPECT_EQ(paintedUnlikeChanges(painted, shown, wanted), "") << where.str();
            }
            EXPECT_EQ(firstDifference(image.picture, wanted), "") << where.str();
            shown = wanted;
            before = &asFrame(frame);
        }
    }
}

TEST(KittyChanges, NothingChangedSendsNothingAndMostChangedSendsTheWholeImage) {
    static FramePixels before, after;
    auto scale = scaleFor(0, 0);
    struct Case {
        const char* what;
        int changedRows;  // of the frame's 480, from the top, to colour 9
        const char* starts;
    };
    const Case cases[] = {{"nothing", 0, ""}, {"a third", 160, "\x1b_Ga=f,"}, {"two thirds", 320, "\x1b[1;1H\x1b_Ga=T,"}};
    for (const Case& c : cases) {
        std::memset(before, 4, sizeof before);
        std::memcpy(after, before, sizeof after);
        std::memset(after, 9, static_cast<size_t>(c.changedRows) * 640);
        Text out;
        encodeKittyChanges(after, before, *scale, 1, out);
        std::string stream(out.bytes ? out.bytes : "", out.length);
        EXPECT_EQ(stream.substr(0, std::strlen(c.starts)), c.starts) << c.what;
        if (c.changedRows == 0) {
            EXPECT_EQ(stream, "") << c.what;
        }
    }
}

}  // namespace
