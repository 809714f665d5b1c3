// What mkbin and mkarr share as a user meets it: one table of the two
// programs, and the cases of the frame run with each.
#include "test_support.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct ProgramCase {
    const char *what;
    const char *program;
    std::string input_extension, output_extension;
    std::string input;              // bytes the program converts without a fault
    // Both unreadable_ fields are fixed text for a folder whose base name is "dir", the name
    // UnreadableInputIsAFailedRun uses.
    std::string unreadable_message; // what it says of a folder as its input
    std::string unreadable_output;  // what it writes then
};

void PrintTo(const ProgramCase &c, std::ostream *os) { *os << c.what; }

// For mkbin a folder gives three failed reads, the two leading bytes and the record type, each
// yielding FF; hence three read errors and then bad record 255. mkarr has its head and tail
// written around an empty body.
const ProgramCase program_cases[] = {
    {"mkbin", mkbin_path, "TLD", "BIN", from_hex("00 00 | 0A 00 00 01 00 41 | 05"),
     read_errors(3) + bad_record(255), ""},
    {"mkarr", mkarr_path, "BIN", "ARR", "A", " -- error reading input file dir.BIN\n",
     "static char dir[] = {\n};\n\n"},
};

// Joins the temporary directory of ProgramTest to the table, so that one test body serves both
// programs: for mkbin, in("prog") is prog.TLD and out("prog") is prog.BIN.
class BothPrograms : public ProgramTest, public testing::WithParamInterface<ProgramCase> {
protected:
    RunResult start(const std::vector<std::string> &args)
    {
        return run(GetParam().program, args);
    }
    std::string in(const std::string &base) const { return base + "." + GetParam().input_extension; }
    std::string out(const std::string &base) const { return base + "." + GetParam().output_extension; }
};

TEST_P(BothPrograms, MissingInput)
{
    // The arguments carry no extension, so the message also shows that the default one was added
    // before the open.
    RunResult result = start({"none", "out"});
    EXPECT_EQ(result.out, " -- can't open input file " + in("none") + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(files().empty());
}

TEST_P(BothPrograms, OutputThatCannotBeCreated)
{
    put(in("prog"), GetParam().input);
    // A folder holding the output's name blocks one open, and a missing parent folder blocks the
    // other.
    fs::create_directory(dir / out("out"));
    for (const char *output : {"nodir/out", "out"}) {
        RunResult result = start({"prog", output});
        EXPECT_EQ(result.out, " -- can't open output file " + out(output) + "\n");
        EXPECT_EQ(result.status, 1);
    }
    // The folder made above is not in the expected set, so this relies on files() leaving folders
    // out.
    EXPECT_EQ(files(), std::set<std::string>{in("prog")});
}

TEST_P(BothPrograms, UnreadableInputIsAFailedRun)
{
    fs::create_directory(dir / in("dir"));
    RunResult result = start({"dir"});
    EXPECT_EQ(result.out, GetParam().unreadable_message);
    // A folder can be opened and fails only when read, so the status is 255 and not the 1 of a
    // failed open.
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(got(out("dir")), GetParam().unreadable_output);
}

TEST_P(BothPrograms, FullDeviceIsAFailedRun)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    put(in("prog"), GetParam().input);
    // /dev/full opens normally and fails each write for lack of space. The link's own extension
    // keeps a default one from being added.
    fs::create_symlink("/dev/full", dir / "full.x");
    RunResult result = start({"prog", "full.x"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 255);
}

INSTANTIATE_TEST_SUITE_P(Programs, BothPrograms, testing::ValuesIn(program_cases),
                         name_of_what<ProgramCase>);

} // namespace
