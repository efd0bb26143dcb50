// A fresh virtual machine per test, working in a temporary folder of its own.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "virtual/virtualplatform.h"

class Machine : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::string folder;  // the temporary working folder, current while the test runs

private:
    std::string previous;
};

void writeFile(const std::string& path, const std::string& bytes);
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
std::string filesIn(const std::string& folder);  // names, sorted, one a line

// A shortcut file line as the editor writes it: 18 quoted items and CR LF.
std::string shortcutLine(const std::string (&commands)[9], const std::string (&names)[9]);
// folders.dat with a base path and three folder names, one item a line.
void writeFolders(const std::string& base, const std::string& f1, const std::string& f2, const std::string& f3);
// A shortcut file whose commands are "cmdK" and names "nameK" with the given prefix.
void writeNumberedShortcuts(const std::string& path, const std::string& prefix);
