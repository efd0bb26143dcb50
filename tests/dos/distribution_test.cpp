// The DOS releases as a user gets them: orvikpos-dos.zip unpacked into the
// root of a floppy and into a folder nested deep on the hard disk, and
// started there; the FreeDOS package ORVIKPOS.ZIP unpacked into the DOS
// folder as its installer does, its examples copied into a folder of the
// user's own and the launcher started there from BIN on the PATH. A shortcut
// through WAIT.BAT runs from that folder too.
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
    const char* zip;
    const char* unpackInto;               // on drive C
    std::vector<std::string> reachIt;     // the [autoexec] lines that make the launcher's folder current
    const char* folder;                   // that folder on drive C, or the floppy's
    const char* directory;                // as the launcher's directory line shows it
};

void unpackZip(const fs::path& folder, const char* zip = "orvikpos-dos.zip") {
    fs::create_directories(folder);
    std::string unpack = "cd '" + folder.string() + "' && cmake -E tar xf '" ORVIK_DOS_PROGRAMS "/" + zip + "'";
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
// quits. Had WAIT.BAT not been found, a q would be left in the buffer. The
// test's own ORVIKPOS.COM is taken off the PATH: the one started is the zip's.
TEST(DosDistribution, TheUnpackedZipsRunFromAFloppyANestedFolderAndAFreeDosInstallation) {
    const Place places[] = {
        {"DistributionFloppy", "orvikpos-dos.zip", "FLOPPY", {}, "FLOPPY", "A:\\"},
        {"DistributionNested", "orvikpos-dos.zip", "APPS\\DOS\\ORVIKPOS", {"CD \\APPS\\DOS\\ORVIKPOS"},
         "APPS\\DOS\\ORVIKPOS", "C:\\APPS\\DOS\\ORVIKPOS"},
        {"DistributionFreeDos", "ORVIKPOS.ZIP", "FDOS",
         {"SET DOSDIR=C:\\FDOS", "PATH %DOSDIR%\\BIN;%PATH%", "MD \\MINE", "CD \\MINE",
          "COPY %DOSDIR%\\DOC\\ORVIKPOS\\EXAMPLES\\*.*"},
         "MINE", "C:\\MINE"},
    };
    for (const Place& place : places) {
        SCOPED_TRACE(place.directory);
        std::string drive = freshDrive(place.scenario);
        fs::remove(onDrive(drive, "BIN\\ORVIKPOS.COM"));
        unpackZip(onDrive(drive, place.unpackInto), place.zip);
        fs::path folder = onDrive(drive, place.folder);
        std::vector<std::string> lines = place.reachIt;
        if (lines.empty())
            lines = {"MOUNT A \"" + driveAsMounted(drive) + "/" + place.folder + "\" -t floppy", "A:"};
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
