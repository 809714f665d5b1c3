// mkhdr never loses a file: an output that is an input or another output
// is refused before anything is written, a device or a FIFO stays what it
// is, and its temporaries never take a name of the user's nor stay behind.
#include "test_support.h"

#include <filesystem>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class MkhdrSafety : public MkhdrTest {};

struct TwinCase {
    std::string what;
    std::vector<std::string> args;
    std::string message; // DIR stands for the test's folder
};

class MkhdrTwins : public MkhdrSafety, public testing::WithParamInterface<TwinCase> {};

TEST_P(MkhdrTwins, AreRefusedWithStatus1AndTheFilesKept)
{
    put("f.bin", "input");
    put("l.txt", "arr a.bin\n");
    RunResult result = mkhdr(GetParam().args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "mkhdr: " + in_folder(GetParam().message) + "\n");
    EXPECT_EQ(files(), (std::set<std::string>{"f.bin", "l.txt"}));
    EXPECT_EQ(got("f.bin"), "input");
    EXPECT_EQ(got("l.txt"), "arr a.bin\n");
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, MkhdrTwins,
    testing::Values(
        TwinCase{"HeaderIsFile", {"x", "f.bin", "f.bin", "s.c"}, "HEADER f.bin is FILE DIR/f.bin, which it would overwrite"},
        TwinCase{"SourceIsFile", {"x", "f.bin", "h.h", "f.bin"}, "SOURCE f.bin is FILE DIR/f.bin, which it would overwrite"},
        TwinCase{"HeaderIsFileSpelledAnotherWay", {"x", "f.bin", "./f.bin", "s.c"},
                 "HEADER ./f.bin is FILE DIR/f.bin, which it would overwrite"},
        TwinCase{"TextIsFile", {"--write-items", "f.bin", "x", "f.bin", "h.h", "s.c"},
                 "the text of --write-items DIR/f.bin is FILE DIR/f.bin, which it would overwrite"},
        TwinCase{"HeaderIsTheList", {"--index", "x", "l.txt", "l.txt", "s.c"},
                 "HEADER l.txt is LIST DIR/l.txt, which it would overwrite"},
        TwinCase{"HeaderIsAFileOfTheFolder", {"--folder", "--base", ".", "x", ".", "f.bin", "s.c"},
                 "HEADER f.bin is the file DIR/f.bin, which it would overwrite"},
        TwinCase{"DepfileIsAFileOfTheFolder", {"--folder", "--base", ".", "--depfile", "f.bin", "x", ".", "h.h", "s.c"},
                 "the --depfile f.bin is the file DIR/f.bin, which it would overwrite"},
        TwinCase{"MakeDepfileIsAFileOfTheFolder",
                 {"--folder", "--base", ".", "--make-depfile", "l.txt", "x", ".", "h.h", "s.c"},
                 "the --make-depfile l.txt is the file DIR/l.txt, which it would overwrite"},
        TwinCase{"NewHeaderInTheFolderIndexed", {"--folder", "--base", ".", "x", ".", "new.h", "s.c"},
                 "HEADER new.h is in the folder DIR, whose index would take it"},
        TwinCase{"TextIsTheHeader", {"--write-items", "h.h", "x", "f.bin", "h.h", "s.c"},
                 "HEADER h.h and the text of --write-items DIR/h.h are the same file"},
        TwinCase{"SourceIsTheHeaderSpelledAnotherWay", {"x", "f.bin", "o", "./o"},
                 "HEADER o and SOURCE ./o are the same file"},
        TwinCase{"DepfileIsTheHeader", {"--folder", "--glob", "*.bin", "--depfile", "h.h", "x", ".", "h.h", "s.c"},
                 "HEADER h.h and the --depfile h.h are the same file"},
        TwinCase{"HeaderIsTheTextTheSourceIncludes", {"--items", "inc/mkbin/x.h", "x", "f.bin", "inc/mkbin/x.h", "x.c"},
                 "HEADER inc/mkbin/x.h is the text of --items DIR/inc/mkbin/x.h, which it would overwrite"}),
    [](const testing::TestParamInfo<TwinCase> &info) { return info.param.what; });

// By what the file is, not by its name: a hard link to FILE and a
// symbolic link to it are FILE.
TEST_F(MkhdrSafety, AnOutputThatIsALinkToTheInputIsRefused)
{
    put("f.bin", "input");
    fs::create_hard_link(dir / "f.bin", dir / "hard.h");
    fs::create_symlink("f.bin", dir / "soft.c");
    for (const auto &outputs : {std::vector<std::string>{"hard.h", "s.c"}, std::vector<std::string>{"h.h", "soft.c"}}) {
        RunResult result = mkhdr({"x", "f.bin", outputs[0], outputs[1]});
        EXPECT_EQ(result.status, 1) << outputs[0];
        EXPECT_NE(result.err.find("is FILE " + folder() + "/f.bin, which it would overwrite"), std::string::npos)
            << result.err;
        EXPECT_EQ(got("f.bin"), "input");
        EXPECT_EQ(files(), (std::set<std::string>{"f.bin", "hard.h", "soft.c"}));
    }
}

// A character device or a FIFO as an output is written as a stream: never
// read to be compared, never replaced by a file.
TEST_F(MkhdrSafety, ADeviceAsTheHeaderStaysADevice)
{
    put("f.bin", "input");
    ASSERT_EQ(mkhdr({"x", "f.bin", "plain.h", "plain.c"}).status, 0);
    if (mknod((dir / "null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0)
        GTEST_SKIP() << "no device can be made here (needs root)";
    RunResult result = mkhdr({"x", "f.bin", "null", "s.c"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(fs::is_character_file(dir / "null"));
    EXPECT_EQ(got("s.c"), got("plain.c"));
    EXPECT_EQ(files(), (std::set<std::string>{"f.bin", "plain.h", "plain.c", "null", "s.c"}));
}

TEST_F(MkhdrSafety, AFullDeviceAsTheHeaderIsAFailedWrite)
{
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    put("f.bin", "input");
    RunResult result = mkhdr({"x", "f.bin", "/dev/full", "s.c"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "mkhdr: can't write /dev/full: No space left on device\n");
    EXPECT_EQ(files(), (std::set<std::string>{"f.bin"}));
}

TEST_F(MkhdrSafety, AFifoAsTheHeaderGetsItsText)
{
    put("f.bin", "input");
    ASSERT_EQ(mkhdr({"x", "f.bin", "plain.h", "plain.c"}).status, 0);
    const std::string fifo = dir / "fifo.h";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string read_back;
    std::thread reader([&] { read_back = read_file(fifo); });
    RunResult result = mkhdr({"x", "f.bin", "fifo.h", "s.c"});
    reader.join();
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(read_back, got("plain.h"));
    EXPECT_TRUE(fs::is_fifo(fifo));
}

// What is not a regular file would be read forever or never: refused at
// once, whichever input names it.
TEST_F(MkhdrSafety, AnInputThatIsNotARegularFileIsRefused)
{
    ASSERT_EQ(mkfifo((dir / "fifo").c_str(), 0600), 0);
    put("l.txt", "x_1 a\n");
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const std::string not_regular = " is not a regular file (a device, a FIFO or a socket)";
    std::vector<Case> cases = {{{"x", "fifo", "h.h", "s.c"}, folder() + "/fifo" + not_regular},
                               {{"--index", "x", "fifo", "h.h", "s.c"}, "the list " + folder() + "/fifo is not a file"}};
    if (fs::is_character_file("/dev/zero"))
        cases.push_back({{"x", "/dev/zero", "h.h", "s.c"}, "/dev/zero" + not_regular});
    for (const Case &c : cases) {
        RunResult result = mkhdr(c.args);
        EXPECT_EQ(result.status, 1) << c.message;
        EXPECT_EQ(result.err, "mkhdr: " + c.message + "\n");
        EXPECT_EQ(files(), (std::set<std::string>{"fifo", "l.txt"}));
    }
}

// The temporary beside an output has a name of its own, so a file of the
// user's called like the output with .new is never touched, and none is
// left behind, written or failed.
TEST_F(MkhdrSafety, TemporariesTakeNoNameOfTheUsersAndStayNowhere)
{
    put("f.bin", "input");
    for (const char *name : {"h.h.new", "s.c.new", "t.ARR.new", "h.h.tmp"})
        put(name, "mine");
    const std::vector<std::string> args = {"--write-items", "t.ARR", "x", "f.bin", "h.h", "s.c"};
    ASSERT_EQ(mkhdr(args).status, 0);
    put("f.bin", "other input");
    ASSERT_EQ(mkhdr(args).status, 0);
    ASSERT_EQ(mkhdr(args).status, 0);
    for (const char *name : {"h.h.new", "s.c.new", "t.ARR.new", "h.h.tmp"})
        EXPECT_EQ(got(name), "mine") << name;
    const std::set<std::string> made = {"f.bin", "h.h", "s.c", "t.ARR", "h.h.new", "s.c.new", "t.ARR.new", "h.h.tmp"};
    EXPECT_EQ(files(), made);

    // An output whose name is a folder: the rename fails, the temporary goes.
    fs::create_directories(dir / "folder.h/inside");
    RunResult result = mkhdr({"x", "f.bin", "folder.h", "s.c"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err, "mkhdr: can't write folder.h: Is a directory\n");
    EXPECT_EQ(files(), made);
}

// A folder it can't read is named itself, not its parent.
TEST_F(MkhdrSafety, AnUnreadableSubfolderIsNamedItself)
{
    put("t/open/a", "a");
    put("t/closed/b", "b");
    fs::permissions(dir / "t/closed", fs::perms::none, fs::perm_options::replace | fs::perm_options::nofollow);
    std::vector<std::string> line = command_line(mkhdr_path, {"--folder", "x", "t", "h.h", "s.c"});
    if (geteuid() == 0) {
        // As root every folder reads: the run is made as another user.
        if (command_line(mkhdr_path, {}).size() > 1 || std::system("setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no setpriv to run as another user";
        fs::permissions(dir.path, fs::perms::all, fs::perm_options::add | fs::perm_options::nofollow);
        fs::copy_file(mkhdr_path, dir / "mkhdr");
        line.front() = dir / "mkhdr";
        line.insert(line.begin(), {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    const std::string program = line.front();
    line.erase(line.begin());
    RunResult result = run_program(program, line, dir.path);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "mkhdr: can't read the folder " + folder() + "/t/closed: Permission denied\n");
    EXPECT_FALSE(fs::exists(dir / "h.h"));
}

TEST_F(MkhdrSafety, HelpToAFullDeviceIsAFailedWrite)
{
    if (!fs::is_character_file("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    RunResult result = run_program(mkhdr_path, {"--help"}, dir.path, "", Streams(Stdin::text, Stdout::full));
    EXPECT_EQ(result.status, 2);
}

} // namespace
