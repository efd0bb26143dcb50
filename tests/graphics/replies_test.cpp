// The readers of the terminal's answers, on real answers whole, cut short,
// followed by more input, and mixed with keys in a stream that comes in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/graphics/replies.h"

namespace {

std::string shown(const std::string& bytes) {
    std::string out;
    for (char c : bytes) out += c == '\x1b' ? std::string("ESC") : std::string(1, c);
    return out;
}

const char* statusName(ReplyStatus status) {
    return status == replyAccepted ? "accepted" : status == replyIncomplete ? "incomplete" : "rejected";
}

// Every proper prefix of an answer needs more; the answer with input after it
// is accepted with its own length.
template <typename Reader>
void expectWholeOnly(Reader read, const std::string& answer) {
    for (size_t cut = 0; cut < answer.size(); ++cut) {
        ReplyScan scan = read(answer.data(), cut).scan;
        EXPECT_EQ(statusName(scan.status), std::string("incomplete")) << shown(answer.substr(0, cut));
    }
    std::string followed = answer + "\x1b[A";
    ReplyScan scan = read(followed.data(), followed.size()).scan;
    EXPECT_EQ(statusName(scan.status), std::string("accepted")) << shown(followed);
    EXPECT_EQ(scan.length, answer.size()) << shown(followed);
}

TEST(DeviceAttributes, SixelIsAttributeFourAfterTheClass) {
    struct Case {
        const char* answer;
        bool sixel;
    };
    const Case cases[] = {
        {"\x1b[?62;4;22c", true},
        {"\x1b[?12;4c", true},
        {"\x1b[?1;2;4c", true},                              // tmux built with sixel
        {"\x1b[?63;1;2;3;4;6;9;15;22;29c", true},
        {"\x1b[?65;1;2;4;6;9;15;16;17;18;21;22;28;29c", true},
        {"\x1b[?64;22c", false},
        {"\x1b[?14c", false},
        {"\x1b[?1;2;44c", false},
        {"\x1b[?4;6c", false},                               // class 4, not an attribute
        {"\x1b[?62;c", false},                               // an empty last attribute
        {"\x1b[?6c", false},                                 // the Linux console
        {"\x1b[?1;2c", false},
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;40;41;42;44;45;46;47;48;49;50;51;52;53;54;55;56;57;58;59;60;61;62;63;"
         "64;65;66;67;68;69;70;71;72;73;74;75;76;77;78;79;80;81;82;83;84;85;86;87;88;89;4c",
         true},                                              // far down a long list
    };
    for (const Case& c : cases) {
        std::string answer = c.answer;
        DeviceAttributesReply reply = readDeviceAttributes(answer.data(), answer.size());
        EXPECT_EQ(statusName(reply.scan.status), std::string("accepted")) << shown(answer);
        EXPECT_EQ(reply.sixel, c.sixel) << shown(answer);
        expectWholeOnly(readDeviceAttributes, answer);
    }
}

TEST(Replies, EachReaderRejectsWhatIsNotItsAnswer) {
    struct Case {
        const char* bytes;
        bool attributes, kitty, graphics, pixels;  // true: that reader accepts
    };
    const Case cases[] = {
        {"\x1b[?62;4c", true, false, false, false},
        {"\x1b_Gi=31;OK\x1b\\", false, true, false, false},
        {"\x1b[?2;0;1000;800S", false, false, true, false},
        {"\x1b[6;20;10t", false, false, false, true},
        {"a", false, false, false, false},
        {"\x1b[A", false, false, false, false},                 // Up
        {"\x1bOP", false, false, false, false},                 // F1
        {"\x1b[>1;10;0c", false, false, false, false},          // secondary attributes
        {"\x1b[?1;2$y", false, false, false, false},            // a mode report
        {"\x1b[8;25;80t", false, false, false, false},          // the size in cells
        {"\x1b[?6;20;10t", false, false, false, false},
        {"\x1b[?2;0;1000S", false, false, true, false},
        {"\x1b[?1S", false, false, false, false},
        {"\x1b_Xi=31;OK\x1b\\", false, false, false, false},
        {"\x1b_Gi=31;OK\x1bx", false, false, false, false},     // not ended by ST
        {"\x1b[24;1:2t", false, false, false, false},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        const char* b = bytes.data();
        size_t n = bytes.size();
        EXPECT_EQ(readDeviceAttributes(b, n).scan.status, c.attributes ? replyAccepted : replyRejected) << shown(bytes);
        EXPECT_EQ(readKittyGraphicsReply(b, n).scan.status, c.kitty ? replyAccepted : replyRejected) << shown(bytes);
        EXPECT_EQ(readGraphicsAttribute(b, n).scan.status, c.graphics ? replyAccepted : replyRejected) << shown(bytes);
        EXPECT_EQ(readPixelSize(b, n).scan.status, c.pixels ? replyAccepted : replyRejected) << shown(bytes);
    }
}

TEST(KittyGraphicsReply, OkOnlyForTheMessageOk) {
    struct Case {
        const char* answer;
        uint32_t imageId;
        bool ok;
    };
    const Case cases[] = {
        {"\x1b_Gi=31;OK\x1b\\", 31, true},
        {"\x1b_Gi=31;ENOTSUPPORTED:unsupported transmission medium\x1b\\", 31, false},
        {"\x1b_Gi=31;EINVAL:Zero width/height not allowed\x1b\\", 31, false},
        {"\x1b_Gi=7,p=2;OK\x1b\\", 7, true},
        {"\x1b_GI=5,i=9;OKAY\x1b\\", 9, false},
    };
    for (const Case& c : cases) {
        std::string answer = c.answer;
        KittyGraphicsReply reply = readKittyGraphicsReply(answer.data(), answer.size());
        EXPECT_EQ(statusName(reply.scan.status), std::string("accepted")) << shown(answer);
        EXPECT_EQ(reply.imageId, c.imageId) << shown(answer);
        EXPECT_EQ(reply.ok, c.ok) << shown(answer);
        expectWholeOnly(readKittyGraphicsReply, answer);
    }
}

TEST(SizeReplies, TheNumbersInTheirPlaces) {
    std::string geometry = "\x1b[?2;0;1280;720S";
    GraphicsAttributeReply graphics = readGraphicsAttribute(geometry.data(), geometry.size());
    EXPECT_EQ((std::vector<int>{graphics.item, graphics.status, graphics.valueCount, graphics.values[0],
                                graphics.values[1]}),
              (std::vector<int>{2, 0, 2, 1280, 720}));
    expectWholeOnly(readGraphicsAttribute, geometry);
    std::string registers = "\x1b[?1;0;256S";
    graphics = readGraphicsAttribute(registers.data(), registers.size());
    EXPECT_EQ((std::vector<int>{graphics.item, graphics.status, graphics.valueCount, graphics.values[0]}),
              (std::vector<int>{1, 0, 1, 256}));
    struct Case {
        const char* answer;
        int kind, height, width;
    };
    const Case cases[] = {{"\x1b[6;20;10t", cellPixels, 20, 10},
                          {"\x1b[4;500;800t", textAreaPixels, 500, 800},
                          {"\x1b[6;123456789;9t", cellPixels, 99999, 9}};
    for (const Case& c : cases) {
        std::string answer = c.answer;
        PixelSizeReply size = readPixelSize(answer.data(), answer.size());
        EXPECT_EQ((std::vector<int>{size.kind, size.height, size.width}), (std::vector<int>{c.kind, c.height, c.width}))
            << shown(answer);
        expectWholeOnly(readPixelSize, answer);
    }
}

// What the terminal side does with the bytes after the probe: answers taken
// out by the readers, everything else left as keys, in whatever pieces the
// bytes arrive.
struct ProbeResult {
    std::string answers;  // one letter each: a attributes, k kitty, g graphics, p pixel size
    std::string keys;
    bool sixel = false, kittyOk = false;
    int cellHeight = 0;
};

void takeAnswers(std::string& pending, ProbeResult& result, bool ended) {
    while (!pending.empty()) {
        const char* b = pending.data();
        size_t n = pending.size();
        DeviceAttributesReply attributes = readDeviceAttributes(b, n);
        KittyGraphicsReply kitty = readKittyGraphicsReply(b, n);
        GraphicsAttributeReply graphics = readGraphicsAttribute(b, n);
        PixelSizeReply pixels = readPixelSize(b, n);
        size_t taken = 0;
        if (attributes.scan.status == replyAccepted) {
            result.answers += 'a';
            result.sixel = attributes.sixel;
            taken = attributes.scan.length;
        } else if (kitty.scan.status == replyAccepted) {
            result.answers += 'k';
            result.kittyOk = kitty.ok && kitty.imageId == probeImageId;
            taken = kitty.scan.length;
        } else if (graphics.scan.status == replyAccepted) {
            result.answers += 'g';
            taken = graphics.scan.length;
        } else if (pixels.scan.status == replyAccepted) {
            result.answers += 'p';
            result.cellHeight = pixels.height;
            taken = pixels.scan.length;
        } else if (!ended && (attributes.scan.status == replyIncomplete || kitty.scan.status == replyIncomplete ||
                              graphics.scan.status == replyIncomplete || pixels.scan.status == replyIncomplete)) {
            return;
        } else {
            result.keys += pending[0];
            taken = 1;
        }
        pending.erase(0, taken);
    }
}

TEST(ProbeAnswers, ComeApartTheSameWhateverPiecesTheyArriveIn) {
    const std::string stream =
        "\x1b_Gi=31;OK\x1b\\"
        "x"
        "\x1b[6;18;9t"
        "\x1b[?2;0;720;450S"
        "y"
        "\x1b[?62;4;22c";
    for (size_t piece = 1; piece <= stream.size(); ++piece) {
        ProbeResult result;
        std::string pending;
        for (size_t at = 0; at < stream.size(); at += piece) {
            pending += stream.substr(at, piece);
            takeAnswers(pending, result, false);
        }
        takeAnswers(pending, result, true);
        EXPECT_EQ(result.answers, "kpga") << "pieces of " << piece;
        EXPECT_EQ(result.keys, "xy") << "pieces of " << piece;
        EXPECT_TRUE(result.sixel && result.kittyOk && result.cellHeight == 18) << "pieces of " << piece;
    }
}

}  // namespace
