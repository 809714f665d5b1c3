// mkarr as a user runs it: names, the array text on disk, messages, status.
#include "test_support.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// Puts small input files in the test's folder, runs the built mkarr there and compares its
// messages, its status and the text it leaves on disk. Most tests share this four-byte image and
// get the expected text from text_of, so that only the names differ between them. The length is
// given because the image holds a zero byte, at which a plain C string would end.
const std::string image = std::string("\x41\x00\xff\x0a", 4);

// Fits the shared image only: lower-case items, no comma after the last one and an empty line at
// the end.
std::string text_of(const std::string &array_name)
{
    return "static char " + array_name + "[] = {\n    0x41,0x00,0xff,0x0a\n};\n\n";
}

class MkarrProgram : public ProgramTest {
protected:
    RunResult mkarr(const std::vector<std::string> &args,
                    const std::string &input = "", Streams streams = {})
    {
        return run(mkarr_path, args, input, streams);
    }
};

struct NamingCase {
    std::vector<std::string> args;
    std::string input;      // the file that must be read
    std::string output;     // the text that must be made
    std::string array_name; // the array it declares
};

// The quotes keep empty arguments and blanks visible in a failure message.
void PrintTo(const NamingCase &c, std::ostream *os)
{
    for (const std::string &arg : c.args)
        *os << '"' << arg << "\" ";
}

class MkarrNaming : public MkarrProgram,
                    public testing::WithParamInterface<NamingCase> {};

TEST_P(MkarrNaming, NamesFilesAndArray)
{
    const NamingCase &c = GetParam();
    put(c.input, image);
    RunResult result = mkarr(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(got(c.output), text_of(c.array_name));
    // The exact set of files also shows that no other output was made under a wrong name.
    EXPECT_EQ(files(), (std::set<std::string>{c.input, c.output}));
}

// A name without a dot gets .BIN or .ARR, and one with a dot is used as it stands. For "a.b.c" the
// output is "a.b", which already has a dot, and cutting that at its last dot leaves the array name
// "a".
INSTANTIATE_TEST_SUITE_P(
    Cases, MkarrNaming,
    testing::Values(
        NamingCase{{"prog"}, "prog.BIN", "prog.ARR", "prog"},
        NamingCase{{"prog", "out"}, "prog.BIN", "out.ARR", "out"},
        NamingCase{{"prog", "out.c"}, "prog.BIN", "out.c", "out"},
        NamingCase{{"prog", "my.data.c", "x"}, "prog.BIN", "my.data.c",
                   "my.data"},
        NamingCase{{"prog", ".ARR"}, "prog.BIN", ".ARR", ""},
        NamingCase{{"prog", "100%s"}, "prog.BIN", "100%s.ARR", "100%s"},
        NamingCase{{"src/prog.bin"}, "src/prog.bin", "src/prog.ARR",
                   "src/prog"},
        NamingCase{{"any.file"}, "any.file", "any.ARR", "any"},
        NamingCase{{"a.b.c"}, "a.b.c", "a.b", "a"}),
    [](const testing::TestParamInfo<NamingCase> &info) {
        std::string args;
        for (const std::string &arg : info.param.args)
            args += " " + arg;
        // The index keeps the test names apart even where two argument lists come out alike.
        return "Case" + std::to_string(info.index) + test_name(args);
    });

TEST_F(MkarrProgram, Prompt)
{
    put("prog.BIN", image);
    // Leading line ends and blanks are skipped and only the first word counts: "other" does not
    // become the output name.
    RunResult result = mkarr({}, "\n   prog  other\n");
    EXPECT_EQ(result.out, "input file: ");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(got("prog.ARR"), text_of("prog"));
}

TEST_F(MkarrProgram, PromptAtEndOfInput)
{
    RunResult result = mkarr({}, "", Stdin::closed);
    // The prompt ends in a blank without a line end and the message begins with a blank, hence the
    // two in a row.
    EXPECT_EQ(result.out, "input file:  -- can't open input file .BIN\n");
    EXPECT_EQ(result.status, 1);
}

TEST_F(MkarrProgram, EmptyInput)
{
    put("prog.BIN", "");
    RunResult result = mkarr({"prog"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(got("prog.ARR"), "static char prog[] = {\n};\n\n");
}

TEST_F(MkarrProgram, OutputThatIsTheInputIsRefused)
{
    put("x.ARR", image);
    fs::create_symlink("x.ARR", dir / "link.BIN");
    // In the first run the output name derived from x.ARR is x.ARR again. In the second the names
    // differ and only the link leads to the same file, so comparing names would not be enough.
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"x.ARR"}, {"link", "x.ARR"}}) {
        RunResult result = mkarr(args);
        EXPECT_EQ(result.out, " -- output file is the input file x.ARR\n");
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(got("x.ARR"), image);
    }
}

TEST_F(MkarrProgram, LongNames)
{
    // 362 characters in all, while each part stays below the usual limit of 255 for one file name.
    const std::string base = std::string(120, 'a') + "/" +
                             std::string(120, 'b') + "/" +
                             std::string(120, 'c');
    put(base + ".BIN", image);
    RunResult result = mkarr({base});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(got(base + ".ARR"), text_of(base));
}

} // namespace
