// The example files for DOS users, installed as their README says, give
// the main screen of each of their three folders.
#include <gtest/gtest.h>

#include <filesystem>

#include "dosbox.h"
#include "fixture.h"
#include "machine.h"
#include "screens.h"

namespace fs = std::filesystem;

namespace {

const fs::path examples = fs::path(ORVIK_SOURCE_DIR) / "examples" / "dos";

// The items of a line in the editor's form: quoted, comma separated, CR LF.
std::vector<std::string> quotedItems(const std::string& text) {
    std::vector<std::string> items;
    for (size_t at = text.find('"'); at != std::string::npos; at = text.find('"', at + 1)) {
        size_t end = text.find('"', at + 1);
        items.push_back(text.substr(at + 1, end - at - 1));
        at = end;
    }
    return items;
}

TEST(DosExamples, EachFolderOfTheExamplesShowsItsNames) {
    std::vector<std::string> settings = quotedItems(readFile((examples / "FOLDERS.DAT").string()));
    ASSERT_EQ(settings.size(), 4u);
    EXPECT_EQ(settings[0], "") << "the shortcut files are found beside FOLDERS.DAT, wherever it is";
    const char* folderKeys[3] = {"!", "@", "#"};
    for (int folder = 1; folder <= 3; ++folder) {
        SCOPED_TRACE("folder " + settings[folder]);
        std::string drive = freshDrive("ExampleFolder" + std::to_string(folder));
        fs::create_directory(onDrive(drive, "ORVIKPOS"));
        for (const auto& entry : fs::directory_iterator(examples))
            fs::copy_file(entry.path(), onDrive(drive, "ORVIKPOS\\" + entry.path().filename().string()));
        fs::copy_file(onDrive(drive, "BIN\\ORVIKPOS.COM"), onDrive(drive, "ORVIKPOS\\ORVIKPOS.COM"));
        // The first check reads the folder key; the second comes after its screen.
        DosBoxRun run = runDosBox(drive, {"CD \\ORVIKPOS", "SNAPAT t 2 SEEN.DMP",
                                          std::string("KEYS ") + folderKeys[folder - 1] + "q", "ORVIKPOS"});
        ASSERT_TRUE(run.finished) << run.log;
        std::string file = settings[folder];
        for (char& c : file) c = static_cast<char>(toupper(c));
        std::vector<std::string> items = quotedItems(readFile((examples / (file + ".DAT")).string()));
        ASSERT_EQ(items.size(), 18u) << file << ".DAT";
        ScreenShot shot = readSnapshot(onDrive(drive, "ORVIKPOS\\SEEN.DMP"));
        MainScreenContent content;
        for (int k = 0; k < 9; ++k) content.names[k] = items[9 + k];
        for (int f = 0; f < 3; ++f) content.folders[f] = settings[1 + f];
        content.currentFolder = settings[folder];
        content.directory = "C:\\ORVIKPOS";
        content.time = rowText(shot, 1).substr(0, 8);
        content.date = rowText(shot, 1).substr(70, 10);
        ScreenShot expected = expectedMainScreenOnDos(content);
        shot.cells[12][40] = expected.cells[12][40];  // the mouse pointer
        expectRows(shot, expected, 1, 25);
    }
}

TEST(DosExamples, TheReadmeIsPlainDosTextOf80Columns) {
    std::string text = readFile((examples / "README.TXT").string());
    ASSERT_FALSE(text.empty());
    size_t line = 1, column = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r') {
            ASSERT_TRUE(i + 1 < text.size() && text[i + 1] == '\n') << "a CR without LF on line " << line;
            ++i, ++line, column = 0;
            continue;
        }
        ASSERT_NE(c, '\n') << "a LF without CR on line " << line;
        ASSERT_TRUE(c >= 32 && c < 127) << "byte " << int(c) << " on line " << line;
        ASSERT_LT(++column, 80u) << "line " << line << " is wider than the screen";
    }
    EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
}

}  // namespace
