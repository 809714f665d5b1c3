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

class MkhdrSafety : public ProgramTest {
protected:
    RunResult mkhdr(const std::vector<std::string> &args)
    {
        return run_program(mkhdr_path, args, dir.path);
    }
    std::string folder() const { return fs::path(dir.path).lexically_normal().generic_string(); }
};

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
    std::string message = GetParam().message;
    for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR", at + 1))
        message.replace(at, 3, folder());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "mkhdr: " + message + "\n");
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

} // namespace
