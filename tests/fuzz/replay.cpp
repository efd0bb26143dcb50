// Runs every file of the given corpus folders through a fuzz target's checks,
// so that the corpus is an ordinary test with any compiler.
#include <dirent.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size);

int main(int argc, char** argv) {
    size_t replayed = 0;
    for (int a = 1; a < argc; ++a) {
        std::vector<std::string> names;
        if (DIR* dir = opendir(argv[a])) {
            while (dirent* entry = readdir(dir))
                if (entry->d_name[0] != '.') names.push_back(entry->d_name);
            closedir(dir);
        } else {
            std::fprintf(stderr, "no corpus folder %s\n", argv[a]);
            return 1;
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names) {
            std::string path = std::string(argv[a]) + "/" + name;
            std::fprintf(stderr, "%s\n", path.c_str());
            std::ifstream in(path, std::ios::binary);
            std::stringstream all;
            all << in.rdbuf();
            std::string bytes = all.str();
            LLVMFuzzerTestOneInput(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
            ++replayed;
        }
    }
    if (replayed == 0) {
        std::fprintf(stderr, "an empty corpus replays nothing\n");
        return 1;
    }
    return 0;
}
