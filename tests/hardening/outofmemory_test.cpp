// Running out of memory for a text is a run-time error like any other: the
// error screen, then the exit screen.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include "fixture.h"
#include "memory.h"
#include "spawn.h"

namespace {

// The address space a launcher takes at its main screen, in bytes.
rlim_t addressSpaceAtMainScreen() {
    Fixture fixture = standardFixture();
    Launcher launcher;
    rlim_t size = 0;
    if (startAtMainScreen(launcher, fixture)) {
        std::string status = readBytes("/proc/" + std::to_string(launcher.pid) + "/status");
        size_t at = status.find("VmSize:");
        if (at != std::string::npos) size = static_cast<rlim_t>(atol(status.c_str() + at + 7)) * 1024;
    }
    stopLauncher(launcher);
    removeFixture(fixture);
    return size;
}

TEST(OutOfMemory, ATextTooLargeForTheMemoryLeftIsTheErrorScreen) {
    if (!peakMemoryMeasurable()) GTEST_SKIP() << "AddressSanitizer needs an unlimited address space";
    rlim_t base = addressSpaceAtMainScreen();
    ASSERT_GT(base, 0u);
    const std::string huge(32 << 20, 'x');
    struct Case {
        const char* what;
        const char* file;
        std::string bytes;
    };
    const Case cases[] = {
        {"a 32 MiB name", "Alpha.dat", "\"" + huge + "\"\r\n" + std::string(17 * 3, ',')},
        {"a 32 MiB third folder name", "folders.dat", "\"\"\r\nAlpha\r\nBeta\r\n" + huge + "\r\n"},
    };
    for (const Case& c : cases) {
        Fixture fixture = standardFixture();
        writeBytes(fixture.folder + "/" + c.file, c.bytes);
        ChildSetup setup;
        setup.addressSpaceLimit = base + (16 << 20);
        Launcher launcher;
        startLauncherWith(launcher, fixture.folder, LaunchSettings(), setup);
        EXPECT_TRUE(errorScreenShown(launcher, 10000)) << c.what << "\n" << screenDump(launcher);
        typeKeys(launcher, "x");
        EXPECT_TRUE(waitForExit(launcher)) << c.what;
        EXPECT_TRUE(WIFEXITED(launcher.status) && WEXITSTATUS(launcher.status) == 0)
            << c.what << ": status " << launcher.status;
        EXPECT_EQ(seenGlyphs(launcher.emulator, 1, 26, 51), "Orvik Professional OS v3.2") << c.what;
        stopLauncher(launcher);
        removeFixture(fixture);
    }
}

}  // namespace
