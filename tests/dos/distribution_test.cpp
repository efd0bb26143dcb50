// The DOS release as a user gets it: orvikpos-dos.zip unpacked into
// C:\ORVIKPOS, as its README says, then started there.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace {

TEST(DosDistribution, TheUnpackedZipStartsOnItsFirstFolderAndQuits) {
    std::string drive = freshDrive("Distribution");
    fs::path folder = onDrive(drive, "ORVIKPOS");
    fs::create_directory(folder);
    std::string unpack = "cd '" + folder.string() + "' && cmake -E tar xf '" ORVIK_DOS_PROGRAMS "/orvikpos-dos.zip'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        size_t dot = name.find('.');
        EXPECT_LE(dot == std::string::npos ? name.size() : dot, 8u) << name;
        EXPECT_LE(dot == std::string::npos ? 0 : name.size() - dot - 1, 3u) << name;
        for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    }
    ASSERT_TRUE(fs::exists(folder / "ORVIKPOS.COM"));
    ASSERT_TRUE(fs::exists(folder / "README.TXT"));
    DosBoxRun run = runDosBox(drive, {"CD \\ORVIKPOS", "SNAPAT t 2 SEEN.DMP", "KEYS xq", "ORVIKPOS", "SNAP EXIT.DMP"});
    ASSERT_TRUE(run.finished) << run.log;
    ScreenShot shot = readSnapshot(onDrive(drive, "ORVIKPOS\\SEEN.DMP"));
    EXPECT_EQ(rowText(shot, 1).substr(34, 13), "OrvikPOS v3.2");
    EXPECT_EQ(rowText(shot, 6).substr(29, 16), "Current Folder: ");
    EXPECT_EQ(rowText(shot, 20).substr(0, 11), "C:\\ORVIKPOS");
    expectExitScreen(readSnapshot(onDrive(drive, "ORVIKPOS\\EXIT.DMP")));
}

}  // namespace
