// The guards of the tests themselves: a program under test that writes
// without end is stopped at the file limit, a test that the watchdog ends
// leaves no folder behind, and cleanup stays inside its folder.
#include "test_support.h"

#include <chrono>
#include <filesystem>
#include <thread>

namespace {

namespace fs = std::filesystem;

TEST(TestGuards, AProgramThatWritesWithoutEndIsStoppedAtTheFileLimit)
{
    TempDir dir;
    Streams streams;
    streams.file_limit = 1 << 20;
    RunResult result = run_program("/bin/sh", {"-c", "while :; do echo endless; done >out"}, dir.path, "", streams);
    EXPECT_EQ(result.status, -1); // SIGXFSZ
    EXPECT_EQ(fs::file_size(dir / "out"), std::uintmax_t{1} << 20);
}

TEST(TestGuards, CleanupLeavesWhatALinkPointsAtAlone)
{
    TempDir outside;
    write_file(outside / "kept", "kept");
    fs::permissions(outside / "kept", fs::perms::owner_read, fs::perm_options::replace | fs::perm_options::nofollow);
    {
        TempDir dir;
        fs::create_symlink(outside / "kept", dir / "link");
        fs::create_directory_symlink(outside.path, dir / "folder");
    }
    EXPECT_EQ(fs::status(outside / "kept").permissions(), fs::perms::owner_read);
    EXPECT_EQ(read_file(outside / "kept"), "kept");
}

// Run by the test below alone: a test that never ends, with a folder.
TEST(TestGuards, DISABLED_RunsUntilTheWatchdogEndsIt)
{
    TempDir dir;
    write_file(dir / "left", "x");
    std::this_thread::sleep_for(std::chrono::seconds(60));
}

TEST(TestGuards, ATestTheWatchdogEndsLeavesNoFolder)
{
    // This test runs its own binary again, which an emulator or a cross
    // build's loader would have to start.
    if (command_line(mkbin_path, {}).size() > 1)
        GTEST_SKIP() << "the tests run through an emulator, which can't start this binary again";
    TempDir scratch;
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    RunResult result = run_program(
        "/usr/bin/env",
        {"MKBIN_TEST_SECONDS=1", "MKBIN_SCRATCH=" + scratch.path, self, "--gtest_also_run_disabled_tests",
         "--gtest_filter=TestGuards.DISABLED_RunsUntilTheWatchdogEndsIt"},
        scratch.path);
    EXPECT_EQ(result.status, -1) << result.out; // SIGALRM
    EXPECT_NE(result.out.find("[ RUN      ] TestGuards.DISABLED_RunsUntilTheWatchdogEndsIt"), std::string::npos);
    std::vector<std::string> left;
    for (const auto &entry : fs::directory_iterator(scratch.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{}) << "the ended test left its folder";
}

} // namespace
