#include "machine.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

void Machine::SetUp() {
    char here[4096];
    previous = getcwd(here, sizeof here) ? here : "/";
    char pattern[] = "/tmp/orvik-unit-XXXXXX";
    folder = mkdtemp(pattern);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    virtualStart();
}

void Machine::TearDown() {
    if (chdir(previous.c_str()) != 0) std::perror("chdir");
    std::string remove = "chmod -R u+w '" + folder + "' && rm -rf '" + folder + "'";
    if (std::system(remove.c_str()) != 0) std::perror("rm");
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

bool fileExists(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0;
}

std::string filesIn(const std::string& where) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(where.c_str())) {
        while (dirent* entry = readdir(dir))
            if (entry->d_name[0] != '.') names.push_back(entry->d_name);
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    std::string listing;
    for (const std::string& name : names) listing += name + "\n";
    return listing;
}

std::string shortcutLine(const std::string (&commands)[9], const std::string (&names)[9]) {
    std::string line;
    for (int i = 0; i < 18; ++i) {
        if (i > 0) line += ",";
        line += "\"" + (i < 9 ? commands[i] : names[i - 9]) + "\"";
    }
    return line + "\r\n";
}

void writeFolders(const std::string& base, const std::string& f1, const std::string& f2, const std::string& f3) {
    writeFile("folders.dat", base + "\r\n" + f1 + "\r\n" + f2 + "\r\n" + f3 + "\r\n");
}

void writeNumberedShortcuts(const std::string& path, const std::string& prefix) {
    std::string commands[9], names[9];
    for (int k = 0; k < 9; ++k) {
        commands[k] = prefix + "cmd" + std::to_string(k + 1);
        names[k] = prefix + "name" + std::to_string(k + 1);
    }
    writeFile(path, shortcutLine(commands, names));
}
