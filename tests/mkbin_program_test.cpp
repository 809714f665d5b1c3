// mkbin as a user runs it: arguments, the prompt, files made, messages, status.
#include "load_file_cases.h"
#include "test_support.h"

#include <filesystem>

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Runs the built mkbin on load files written from hex and checks the image, the exact messages,
// the status and often the full set of files in the folder. The tests go from names and the prompt
// to faults inside a load file, then to outputs that are the input, and end with the bundled
// example. Names that can't be used end with status 1, whereas faults in the load file are
// reported and still end with 0. Images are compared as hex text, so expected images must be
// spelled as to_hex spells them.
const std::string bad_255 = bad_record(255);

// A load file describing the image 41 42 43 00 00 44.
const char *const sample_load_file =
    "00 00 | 0A 00 00 03 00 41 42 43 | 0F 00 00 02 00 00 00 |"
    " 0A 00 00 01 00 44 | 05";
// Three data bytes, a fill of two zeros and one more data byte.
const char *const sample_image = "41 42 43 00 00 44";

class MkbinProgram : public ProgramTest {
protected:
    // Writes the load file given as hex.
    void put_hex(const std::string &name, const std::string &hex)
    {
        ProgramTest::put(name, from_hex(hex));
    }
    // Writes the sample load file, whose image is sample_image.
    void put_sample(const std::string &name) { put_hex(name, sample_load_file); }

    // Gives the file as hex, so that a failed comparison shows readable bytes.
    std::string image(const std::string &name) const
    {
        return to_hex(got(name));
    }

    RunResult mkbin(const std::vector<std::string> &args,
                    const std::string &input = "", Streams streams = {})
    {
        return run(mkbin_path, args, input, streams);
    }
};

struct NamingCase {
    std::vector<std::string> args;
    std::string input;  // the load file that must be opened
    std::string output; // the image that must be made
};

void PrintTo(const NamingCase &c, std::ostream *os)
{
    for (const std::string &arg : c.args)
        *os << '"' << arg << "\" ";
}

// Serves any case type with an args member, here NamingCase and SameFileCase. The index in front
// keeps the test names unique.
template <typename Case>
std::string name_of_args(const testing::TestParamInfo<Case> &info)
{
    // A long name is named by its length, which is what the case is about.
    std::string joined;
    for (const std::string &arg : info.param.args)
        joined += (arg.size() > 40 ? "a name of " + std::to_string(arg.size()) + " characters" : arg) + " ";
    return test_name(std::to_string(info.index) + " " + joined);
}

class MkbinNaming : public MkbinProgram,
                    public testing::WithParamInterface<NamingCase> {};

TEST_P(MkbinNaming, OpensAndDerivesNames)
{
    const NamingCase &c = GetParam();
    put_sample(c.input);
    RunResult result = mkbin(c.args);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(image(c.output), sample_image);
    // Nothing but the input and the image may be there, so a file made under a second name fails
    // the case too.
    EXPECT_EQ(files(), (std::set<std::string>{c.input, c.output}));
}

// Only a dot in the last part of a path counts as an extension: "d.x/prog" still gets .TLD. A dot
// at the end counts as well, so "prog." is opened as it is and "out." stays the output name. For
// "a.b.c" the last extension is cut, and .BIN is not added to "a.b" because it still holds a dot.
// Arguments after the second are ignored.
INSTANTIATE_TEST_SUITE_P(
    Cases, MkbinNaming,
    testing::Values(
        NamingCase{{"prog"}, "prog.TLD", "prog.BIN"},
        NamingCase{{"prog", "out"}, "prog.TLD", "out.BIN"},
        NamingCase{{"prog", "out.x"}, "prog.TLD", "out.x"},
        NamingCase{{"prog", "out", "extra", "more"}, "prog.TLD", "out.BIN"},
        NamingCase{{"prog.dat"}, "prog.dat", "prog.BIN"},
        NamingCase{{"prog.tld"}, "prog.tld", "prog.BIN"},
        NamingCase{{"prog."}, "prog.", "prog.BIN"},
        NamingCase{{"prog", "out."}, "prog.TLD", "out."},
        NamingCase{{".x"}, ".x", ".BIN"},
        NamingCase{{"d.x/prog"}, "d.x/prog.TLD", "d.x/prog.BIN"},
        NamingCase{{"a.b.c"}, "a.b.c", "a.b"},
        NamingCase{{"with blank%s"}, "with blank%s.TLD", "with blank%s.BIN"},
        NamingCase{{"caf\xc3\xa9\xff"}, "caf\xc3\xa9\xff.TLD",
                   "caf\xc3\xa9\xff.BIN"},
        NamingCase{{std::string(200, 'n')}, std::string(200, 'n') + ".TLD",
                   std::string(200, 'n') + ".BIN"},
        NamingCase{{std::string(150, 'm') + "/" + std::string(149, 'n')},
                   std::string(150, 'm') + "/" + std::string(149, 'n') + ".TLD",
                   std::string(150, 'm') + "/" + std::string(149, 'n') + ".BIN"}),
    name_of_args<NamingCase>);

TEST_F(MkbinProgram, NamesLongerThanAnyBuffer)
{
    // Four folders of 99 characters: a path of over 400 characters.
    std::string base;
    // Each round adds 100 characters with its slash, so base ends up at 404 with "prog", while no
    // single part exceeds what a file system usually allows.
    for (char c : {'a', 'b', 'c', 'd'})
        base += std::string(99, c) + "/";
    base += "prog";
    put_sample(base + ".TLD");
    RunResult result = mkbin({base});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(image(base + ".BIN"), sample_image);
}

// Needs a file system that tells upper from lower case. The set of files shows that no output is
// made when the input can't be opened.
TEST_F(MkbinProgram, ExtensionIsSuppliedInUpperCaseOnly)
{
    put_sample("prog.tld");
    RunResult result = mkbin({"prog"});
    EXPECT_EQ(result.out, " -- can't open input file prog.TLD\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(files(), std::set<std::string>{"prog.tld"});
}

// An empty argument still counts as given: the prompt does not appear, and the name is the
// extension alone.
TEST_F(MkbinProgram, EmptyArgumentIsTheNameTLD)
{
    RunResult result = mkbin({""});
    EXPECT_EQ(result.out, " -- can't open input file .TLD\n");
    EXPECT_EQ(result.status, 1);
}

struct PromptCase {
    const char *what;
    std::string answer;
};

void PrintTo(const PromptCase &c, std::ostream *os) { *os << c.what; }

class MkbinPrompt : public MkbinProgram,
                    public testing::WithParamInterface<PromptCase> {};

TEST_P(MkbinPrompt, TakesTheFirstWord)
{
    put_sample("prog.TLD");
    RunResult result = mkbin({}, GetParam().answer);
    // Nothing may follow the prompt, which shows that the rest of the answer causes no message.
    EXPECT_EQ(result.out, "input file: ") << GetParam().what;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(image("prog.BIN"), sample_image);
}

// Tabs, vertical tabs and form feeds are skipped like blanks and line ends. Words and lines after
// the first word are left unused.
INSTANTIATE_TEST_SUITE_P(
    Answers, MkbinPrompt,
    testing::Values(PromptCase{"one line", "prog\n"},
                    PromptCase{"no line end", "prog"},
                    PromptCase{"blank lines first", "\n\n \t\n\v\fprog\n"},
                    PromptCase{"two words", "  prog other\nthird\n"}),
    name_of_what<PromptCase>);

TEST_F(MkbinPrompt, LongAnswerIsCutTo79Characters)
{
    const std::string name79(79, 'p');
    put_sample(name79 + ".TLD");
    // The answer has 84 characters. The file exists only under the first 79, so the run succeeds
    // only if the rest is dropped.
    RunResult result = mkbin({}, name79 + "extra\n");
    EXPECT_EQ(result.out, "input file: ");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(image(name79 + ".BIN"), sample_image);
}

TEST_F(MkbinPrompt, EndOfInputGivesTheEmptyName)
{
    // Blanks alone hold no word, so the name stays empty and .TLD is what mkbin tries to open.
    // Both modes of standard input must end alike.
    for (Stdin mode : {Stdin::text, Stdin::closed}) {
        RunResult result = mkbin({}, "  \n", mode);
        EXPECT_EQ(result.out, "input file:  -- can't open input file .TLD\n");
        EXPECT_EQ(result.status, 1);
    }
}

// The prompt has no line end, so it must be flushed before the program
// waits: here standard output is a pipe and the answer comes only once the
// prompt has been read from it.
TEST_F(MkbinPrompt, IsShownBeforeWaiting)
{
    put_sample("prog.TLD");
    // to_child carries the answer and from_child the output; in each pair, 0 is the end to read
    // and 1 the end to write.
    int to_child[2], from_child[2];
    ASSERT_EQ(pipe(to_child), 0);
    ASSERT_EQ(pipe(from_child), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        // If the child kept its own copy of the writing end, its standard input would never reach
        // an end, even after the parent closes its copy.
        close(to_child[1]);
        close(from_child[0]);
        if (chdir(dir.path.c_str()) != 0)
            _exit(126);
        std::vector<std::string> line = command_line(mkbin_path, {});
        std::vector<char *> argv;
        // The pointers lead into the strings of line, which must therefore stay unchanged until
        // execv. The list has to end with a null pointer.
        for (std::string &word : line)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(to_child[0]);
    // With this copy open, read would not report the end of the output if the child ended early.
    close(from_child[1]);

    std::string shown;
    pollfd readable = {from_child[0], POLLIN, 0};
    // 12 is the length of "input file: ". Each wait is limited to 20 seconds, so a prompt held
    // back in a buffer fails the test and does not hang it.
    while (shown.size() < 12 && poll(&readable, 1, 20000) == 1) {
        char block[64];
        ssize_t got = read(from_child[0], block, sizeof block);
        if (got <= 0)
            break;
        shown.append(block, static_cast<std::size_t>(got));
    }
    // A failure here does not end the test, so the child still gets its answer and is waited for.
    EXPECT_EQ(shown, "input file: ");

    ASSERT_EQ(write(to_child[1], "prog\n", 5), 5);
    close(to_child[1]);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Closed only after the child has ended, since writing to a pipe without a reader would kill
    // it with SIGPIPE.
    close(from_child[0]);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0);
    EXPECT_EQ(image("prog.BIN"), sample_image);
}

class MkbinFaults : public MkbinProgram,
                    public testing::WithParamInterface<ConversionCase> {};

// The conversion's cases through the built program: faults in the load
// file are reported but never change the status.
TEST_P(MkbinFaults, ReportedAndStatusZero)
{
    const ConversionCase &c = GetParam();
    put_hex("prog.TLD", c.load_file);
    RunResult result = mkbin({"prog"});
    // Compared inside EXPECT_TRUE because the texts can be huge: an image of 65,535 bytes is
    // 196,604 characters of hex. Only the first 200 characters of the output are shown.
    EXPECT_TRUE(result.out == c.out) << c.what << ": " << result.out.substr(0, 200);
    EXPECT_EQ(result.status, 0) << c.what;
    EXPECT_TRUE(image("prog.BIN") == c.image) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, MkbinFaults, testing::ValuesIn(conversion_cases),
                         name_of_what<ConversionCase>);

TEST_F(MkbinProgram, CountRunningPastTheEnd)
{
    put_hex("prog.TLD", "00 00 | 0A 00 00");
    RunResult result = mkbin({"prog"});
    EXPECT_EQ(result.status, 0);
    // Two errors for the missing count, 65,535 for the data it then asks for and one for the next
    // record's type make 65,538 messages, before the one for the bad record.
    EXPECT_EQ(result.out, read_errors(2 + 0xFFFF + 1) + bad_255);
    EXPECT_EQ(got("prog.BIN"), std::string(0xFFFF, '\xFF'));
}

TEST_F(MkbinProgram, MessagesReachAPipe)
{
    put_hex("prog.TLD", "00 00 | 0A 00 00 01 00 41");
    // The status of a pipeline is that of its last command, so the check below covers cat and not
    // mkbin. What counts is that the messages are complete in the log, although standard output is
    // no terminal.
    const std::string command = "cd '" + dir.path + "' && " + shell_command(mkbin_path) +
                                " prog | cat > log";
    ASSERT_EQ(std::system(command.c_str()), 0);
    EXPECT_EQ(got("log"), read_errors(1) + bad_255);
}

// An output that is the input would be emptied before it is read.
struct SameFileCase {
    std::vector<std::string> args;
    std::string input;       // the load file that must stay as it was
    std::string output_name; // the name the refusal gives
};

void PrintTo(const SameFileCase &c, std::ostream *os)
{
    for (const std::string &arg : c.args)
        *os << '"' << arg << "\" ";
}

class MkbinSameFile : public MkbinProgram,
                      public testing::WithParamInterface<SameFileCase> {};

TEST_P(MkbinSameFile, IsRefusedAndTheInputKept)
{
    const SameFileCase &c = GetParam();
    put_sample("prog.TLD");
    put_sample("prog.BIN");
    fs::create_hard_link(dir / "prog.TLD", dir / "hard.TLD");
    // The target of a symbolic link is read from the link's own folder, so the bare name is right
    // here.
    fs::create_symlink("prog.TLD", dir / "soft.TLD");
    // Taken once the links exist, so that the later comparison finds any file added or removed by
    // the run.
    const std::set<std::string> before = files();

    RunResult result = mkbin(c.args);
    EXPECT_EQ(result.out, " -- output file is the input file " + c.output_name + "\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(files(), before);
    // The expected text passes through from_hex and to_hex because sample_load_file holds bars
    // between its records.
    EXPECT_EQ(to_hex(got(c.input)), to_hex(from_hex(sample_load_file)));
}

// The refusal gives the output name as typed or derived, not the file it leads to: "./prog.TLD"
// keeps its "./". With "prog.BIN" alone, the derived name is the input itself. The hard and
// symbolic links have other names, so the files have to be compared.
INSTANTIATE_TEST_SUITE_P(
    Cases, MkbinSameFile,
    testing::Values(SameFileCase{{"prog.BIN"}, "prog.BIN", "prog.BIN"},
                    SameFileCase{{"prog", "prog.TLD"}, "prog.TLD", "prog.TLD"},
                    SameFileCase{{"prog", "./prog.TLD"}, "prog.TLD", "./prog.TLD"},
                    SameFileCase{{"prog", "hard.TLD"}, "prog.TLD", "hard.TLD"},
                    SameFileCase{{"prog", "soft.TLD"}, "prog.TLD", "soft.TLD"},
                    SameFileCase{{"soft", "prog.TLD"}, "prog.TLD", "prog.TLD"}),
    name_of_args<SameFileCase>);

TEST_F(MkbinProgram, BundledExample)
{
    const std::string examples = examples_dir;
    const std::string load_file = read_file(examples + "/prog.TLD");
    // Checks the stored load file against its hex description first, so that a mismatch between
    // the two is told apart from a fault in the conversion.
    EXPECT_EQ(to_hex(load_file), to_hex(from_hex(read_file(examples + "/prog.hex"))))
        << "prog.TLD no longer matches its description in prog.hex";
    put("prog.TLD", load_file);
    RunResult result = mkbin({"prog"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(image("prog.BIN"), "48 65 6C 6C 6F 21 00 00 00 DE AD BE EF");
}

} // namespace
