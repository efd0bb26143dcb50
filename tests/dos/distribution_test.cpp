// The DOS release as a user gets it: orvikpos-dos.zip unpacked into the root
// of a floppy and into a folder nested deep on the hard disk, and started
// there; a shortcut through WAIT.BAT runs from that folder too.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace {

struct Place {
    const char* scenario;
    const char* hostFolder;               // where the zip is unpacked, on drive C's host folder
    std::vector<std::string> reachIt;     // the [autoexec] lines that make it current
    const char* directory;                // as the launcher's directory line shows it
};

void unpackZip(const fs::path& folder) {
    fs::create_directories(folder);
    std::string unpack = "cd '" + folder.string() + "' && cmake -E tar xf '" ORVIK_DOS_PROGRAMS "/orvikpos-dos.zip'";
    ASSERT_EQ(std::system(unpack.c_str()), 0) << unpack;
}

TEST(DosDistribution, TheZipHoldsTheProgramItsTextsAndExamplesIn83Names) {
    std::string drive = freshDrive("DistributionNames");
    fs::path folder = onDrive(drive, "ORVIKPOS");
    unpackZip(folder);
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::string name = entry.path().filename().string();
        size_t dot = name.find('.');
        EXPECT_LE(dot == std::string::npos ? name.size() : dot, 8u) << name;
        EXPECT_LE(dot == std::string::npos ? 0 : name.size() - dot - 1, 3u) << name;
        for (char c : name) EXPECT_FALSE(c >= 'a' && c <= 'z') << name;
    }
    for (const char* name : {"ORVIKPOS.COM", "README.TXT", "LICENSE.TXT", "FOLDERS.DAT", "WAIT.BAT"})
        EXPECT_TRUE(fs::exists(folder / name)) << name;
    std::string licence = readFile((folder / "LICENSE.TXT").string());
    EXPECT_NE(licence.find("MIT License\r\n"), std::string::npos);
    EXPECT_NE(licence.find("The OrvikPOS authors\r\n"), std::string::npos);
    EXPECT_EQ(licence.find("\n\n"), std::string::npos) << "LICENSE.TXT has lines ended by LF alone";
}

// Keys: x is checked and ignored (then the main screen is taken), @ shows the
// System folder, 2 runs WAIT VER, whose PAUSE takes the first q; the second
// quits. Had WAIT.BAT not been found, a q would be left in the buffer.
TEST(DosDistribution, TheUnpackedZipRunsFromTheRootOfAFloppyAndFromANestedFolder) {
    const Place places[] = {
        {"DistributionFloppy", "FLOPPY", {}, "A:\\"},
        {"DistributionNested", "APPS\\DOS\\ORVIKPOS", {"CD \\APPS\\DOS\\ORVIKPOS"}, "C:\\APPS\\DOS\\ORVIKPOS"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.directory);
        std::string drive = freshDrive(place.scenario);
        fs::path folder = onDrive(drive, place.hostFolder);
        unpackZip(folder);
        std::vector<std::string> lines = place.reachIt;
        if (lines.empty()) lines = {"MOUNT A \"" + folder.string() + "\" -t floppy", "A:"};
        for (const char* line : {"SNAPAT t 2 SEEN.DMP", "KEYS x@2qq", "ORVIKPOS", "SNAP EXIT.DMP"})
            lines.push_back(line);
        DosBoxRun run = runDosBox(drive, lines);
        ASSERT_TRUE(run.finished) << run.log;
        ScreenShot shot = readSnapshot((folder / "SEEN.DMP").string());
        EXPECT_EQ(rowText(shot, 1).substr(34, 13), "OrvikPOS v3.2");
        EXPECT_EQ(rowText(shot, 6).substr(29, 24), "Current Folder: Programs");
        std::string directory = place.directory;
        EXPECT_EQ(rowText(shot, 20), directory + std::string(80 - directory.size(), ' '));
        expectExitScreen(readSnapshot((folder / "EXIT.DMP").string()));
        EXPECT_EQ(keysWaiting((folder / "EXIT.DMP").string()), 0) << "WAIT.BAT's PAUSE took no key";
    }
}

}  // namespace
