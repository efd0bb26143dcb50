// The terminal's answers as the key decoder reads them out of the input and
// the readers take them: whole, cut short, followed by more input, and mixed
// with keys in a stream that comes in pieces.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/posix/graphics/replies.h"
#include "platform/posix/keydecoder.h"
#include "e2e/shownbytes.h"

namespace {

DecodedInput decoded(const std::string& bytes, bool pauseSeen = true) {
    return decodeInput(bytes.data(), bytes.size(), builtInKeySequences, builtInKeySequenceCount, pauseSeen);
}

// The sequence the bytes begin with; final byte 0 where they begin with none.
ControlSequence sequenceOf(const std::string& bytes) {
    DecodedInput input = decoded(bytes);
    if (input.kind != inputSequence) input.sequence.final = 0;
    return input.sequence;
}

// Every proper prefix of an answer needs more; the answer with input after it
// is one sequence of its own length.
void expectWholeOnly(const std::string& answer) {
    for (size_t cut = 0; cut < answer.size(); ++cut)
        EXPECT_EQ(decoded(answer.substr(0, cut), false).outcome, inputNeedsMore) << shownBytes(answer.substr(0, cut));
    std::string followed = answer + "\x1b[A";
    DecodedInput input = decoded(followed);
    EXPECT_EQ(input.kind, inputSequence) << shownBytes(followed);
    EXPECT_EQ(input.length, answer.size()) << shownBytes(followed);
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
        {"\x1b[?64;1;2;6;9;15;16;17;18;21;22;28;40;41;42;44;45;46;47;48;4c", true},  // far down a long list
    };
    for (const Case& c : cases) {
        std::string answer = c.answer;
        DeviceAttributesReply reply = readDeviceAttributes(sequenceOf(answer));
        EXPECT_TRUE(reply.accepted) << shownBytes(answer);
        EXPECT_EQ(reply.sixel, c.sixel) << shownBytes(answer);
        expectWholeOnly(answer);
    }
}

TEST(Replies, EachReaderRejectsWhatIsNotItsAnswer) {
    struct Case {
        const char* bytes;
        bool attributes, kitty, pixels;  // true: that reader accepts
    };
    const Case cases[] = {
        {"\x1b[?62;4c", true, false, false},
        {"\x1b_Gi=31;OK\x1b\\", false, true, false},
        {"\x1b[?2;0;1000;800S", false, false, false},
        {"\x1b[6;20;10t", false, false, true},
        {"a", false, false, false},
        {"\x1b[A", false, false, false},                 // Up
        {"\x1bOP", false, false, false},                 // F1
        {"\x1b[>1;10;0c", false, false, false},          // secondary attributes
        {"\x1b[?1;2$y", false, false, false},            // a mode report
        {"\x1b[8;25;80t", false, false, false},          // the size in cells
        {"\x1b[?6;20;10t", false, false, false},
        {"\x1b[?1S", false, false, false},
        {"\x1b_Xi=31;OK\x1b\\", false, false, false},
        {"\x1b_Gi=31;OK\x1bx", false, false, false},     // not ended by ST
        {"\x1b[24;1:2t", false, false, false},
        {"\x1b[?62;4:1c", false, false, false},
    };
    for (const Case& c : cases) {
        std::string bytes = c.bytes;
        DecodedInput input = decoded(bytes);
        bool sequence = input.kind == inputSequence;
        ControlSequence parts = sequenceOf(bytes);
        EXPECT_EQ(readDeviceAttributes(parts).accepted, c.attributes) << shownBytes(bytes);
        EXPECT_EQ(sequence && readKittyGraphicsReply(bytes.data(), input.length).accepted, c.kitty) << shownBytes(bytes);
        EXPECT_EQ(readPixelSize(parts).accepted, c.pixels) << shownBytes(bytes);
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
        KittyGraphicsReply reply = readKittyGraphicsReply(answer.data(), decoded(answer).length);
        EXPECT_TRUE(reply.accepted) << shownBytes(answer);
        EXPECT_EQ(reply.imageId, c.imageId) << shownBytes(answer);
        EXPECT_EQ(reply.ok, c.ok) << shownBytes(answer);
        expectWholeOnly(answer);
    }
}

TEST(SizeReplies, TheNumbersInTheirPlaces) {
    struct Case {
        const char* answer;
        int kind, height, width;
    };
    const Case cases[] = {{"\x1b[6;20;10t", cellPixels, 20, 10},
                          {"\x1b[4;500;800t", textAreaPixels, 500, 800},
                          {"\x1b[6;123456789;9t", cellPixels, 99999, 9}};
    for (const Case& c : cases) {
        std::string answer = c.answer;
        PixelSizeReply size = readPixelSize(sequenceOf(answer));
        EXPECT_TRUE(size.accepted) << shownBytes(answer);
        EXPECT_EQ((std::vector<int>{size.kind, size.height, size.width}), (std::vector<int>{c.kind, c.height, c.width}))
            << shownBytes(answer);
        expectWholeOnly(answer);
    }
    expectWholeOnly("\x1b[?2;0;1280;720S");
}

// What the launcher does with the bytes after the probe: sequences out of
// the decoder, answers taken by the readers, keys left as keys, in whatever
// pieces the bytes arrive.
struct ProbeResult {
    std::string answers;  // one letter each: a attributes, k kitty, p pixel size, s another sequence
    std::string keys;
    bool sixel = false, kittyOk = false;
    int cellHeight = 0;
};

void takeAnswers(std::string& pending, ProbeResult& result, bool ended) {
    while (!pending.empty()) {
        DecodedInput input = decoded(pending, ended);
        if (input.outcome == inputNeedsMore) return;
        if (input.kind == inputKey) result.keys.append(input.key, input.keyLength);
        if (input.kind == inputSequence) {
            DeviceAttributesReply attributes = readDeviceAttributes(input.sequence);
            KittyGraphicsReply kitty = readKittyGraphicsReply(pending.data(), input.length);
            PixelSizeReply pixels = readPixelSize(input.sequence);
            if (attributes.accepted) {
                result.answers += 'a';
                result.sixel = attributes.sixel;
            } else if (input.sequence.final == 0 && kitty.accepted) {
                result.answers += 'k';
                result.kittyOk = kitty.ok && kitty.imageId == probeImageId;
            } else if (pixels.accepted) {
                result.answers += 'p';
                result.cellHeight = pixels.height;
            } else {
                result.answers += 's';
            }
        }
        pending.erase(0, input.length);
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
        EXPECT_EQ(result.answers, "kpsa") << "pieces of " << piece;
        EXPECT_EQ(result.keys, "xy") << "pieces of " << piece;
        EXPECT_TRUE(result.sixel && result.kittyOk && result.cellHeight == 18) << "pieces of " << piece;
    }
}

}  // namespace
