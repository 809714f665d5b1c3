// Both programs under the standard streams a host may hand them: closed
// descriptors, an output device that is always full, and a load file that
// is a terminal, whose reads may deliver nothing and then succeed again.
#include "test_support.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>

#include <fcntl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Cut short inside a data count: 65,538 read-error messages.
const char *const cut_in_count = "00 00 | 0A 00 00";
const char *const sound_load_file = "00 00 | 0A 00 00 02 00 41 42 | 05";

std::string array_text(const std::string &name, const std::string &items)
{
    return "static char " + name + "[] = {\n    " + items + "\n};\n\n";
}

// How a program is run: its arguments, the answer typed at the prompt
// (when standard input is open) and its standard streams.
struct StreamRun {
    const char *program;
    std::vector<std::string> args;
    std::string answer;
    Streams streams;
};

// A file by name and bytes.
// A file put in the folder before the run, its bytes written as hex.
struct HexFile {
    std::string name;
    std::string hex;
};

// A file the run made, and its bytes as they are.
struct MadeFile {
    std::string name;
    std::string bytes;
};

struct StreamCase {
    const char *what;
    StreamRun run;
    HexFile input;
    int status;
    MadeFile output; // the only file made
};

void PrintTo(const StreamCase &c, std::ostream *os) { *os << c.what; }

class StandardStreams : public ProgramTest,
                        public testing::WithParamInterface<StreamCase> {};

TEST_P(StandardStreams, NeverMixMessagesIntoFiles)
{
    const StreamCase &c = GetParam();
    put(c.input.name, from_hex(c.input.hex));
    RunResult result = run(c.run.program, c.run.args, c.run.answer, c.run.streams);
    EXPECT_EQ(result.status, c.status);
    EXPECT_EQ(files(), (std::set<std::string>{c.input.name, c.output.name}));
    EXPECT_TRUE(got(c.output.name) == c.output.bytes)
        << c.output.name << " holds " << got(c.output.name).size() << " bytes";
}

const std::string all_ff(0xFFFF, '\xFF');
const Streams closed_in_out{Stdin::closed, Stdout::closed};
const Streams closed_all{Stdin::closed, Stdout::closed, true};
const Streams full_out{Stdin::text, Stdout::full};

INSTANTIATE_TEST_SUITE_P(
    Closed, StandardStreams,
    testing::Values(
        StreamCase{"mkbin without stdin and stdout",
                   {mkbin_path, {"u"}, "", closed_in_out},
                   {"u.TLD", cut_in_count}, 0, {"u.BIN", all_ff}},
        StreamCase{"mkbin without any standard stream",
                   {mkbin_path, {"u"}, "", closed_all},
                   {"u.TLD", cut_in_count}, 0, {"u.BIN", all_ff}},
        StreamCase{"mkbin prompting without stdin and stdout",
                   {mkbin_path, {}, "", closed_in_out},
                   {".TLD", cut_in_count}, 0, {".BIN", all_ff}},
        StreamCase{"mkarr without stdin and stdout",
                   {mkarr_path, {"u"}, "", closed_in_out},
                   {"u.BIN", "41 42"}, 0, {"u.ARR", array_text("u", "0x41,0x42")}},
        StreamCase{"mkarr without any standard stream",
                   {mkarr_path, {"u"}, "", closed_all},
                   {"u.BIN", "41"}, 0, {"u.ARR", array_text("u", "0x41")}},
        StreamCase{"mkarr prompting without stdin and stdout",
                   {mkarr_path, {}, "", closed_in_out},
                   {".BIN", "41"}, 0, {".ARR", array_text("", "0x41")}}),
    name_of_what<StreamCase>);

// Messages that can't be written make a failed run; a run with nothing to
// say succeeds whatever standard output is. `out` is a standard output
// that fails every write.
std::vector<StreamCase> unwritable_output_cases(Streams out)
{
    return {
        StreamCase{"mkbin on a damaged load file",
                   {mkbin_path, {"prog"}, "", out},
                   {"prog.TLD", "00 00 | 0A 00 00 04 00 41"}, 255,
                   {"prog.BIN", from_hex("41 FF FF FF")}},
        StreamCase{"mkbin cut short in a count",
                   {mkbin_path, {"prog"}, "", out},
                   {"prog.TLD", cut_in_count}, 255, {"prog.BIN", all_ff}},
        StreamCase{"mkbin on a sound load file",
                   {mkbin_path, {"prog"}, "", out},
                   {"prog.TLD", sound_load_file}, 0, {"prog.BIN", "AB"}},
        StreamCase{"mkbin at the prompt",
                   {mkbin_path, {}, "prog\n", out},
                   {"prog.TLD", sound_load_file}, 255, {"prog.BIN", "AB"}},
        StreamCase{"mkarr",
                   {mkarr_path, {"prog"}, "", out},
                   {"prog.BIN", "41"}, 0, {"prog.ARR", array_text("prog", "0x41")}},
        StreamCase{"mkarr at the prompt",
                   {mkarr_path, {}, "prog\n", out},
                   {"prog.BIN", "41"}, 255, {"prog.ARR", array_text("prog", "0x41")}}};
}

INSTANTIATE_TEST_SUITE_P(FullOutput, StandardStreams,
                         testing::ValuesIn(unwritable_output_cases(full_out)),
                         name_of_what<StreamCase>);

// A standard output whose reader has gone is a failed write like a full
// one: the run is not killed, the output is written in full.
const Streams gone_out{Stdin::text, Stdout::gone};

INSTANTIATE_TEST_SUITE_P(GoneReader, StandardStreams,
                         testing::ValuesIn(unwritable_output_cases(gone_out)),
                         name_of_what<StreamCase>);

TEST_F(ProgramTest, OpenFailuresKeepStatusOneWhateverStandardOutputIs)
{
    for (const char *program : {mkbin_path, mkarr_path}) {
        EXPECT_EQ(run(program, {"none"}, "", full_out).status, 1) << program;
        EXPECT_EQ(run(program, {"none"}, "", closed_all).status, 1) << program;
        EXPECT_EQ(run(program, {"none"}, "", gone_out).status, 1) << program;
    }
    EXPECT_TRUE(files().empty());
}

// A terminal in canonical mode, with no special characters but the one that
// ends a line without a line end: each read gives one line, and an empty
// line is a read of nothing, after which the next read succeeds again.
class Terminal : public ProgramTest {
protected:
    static constexpr unsigned char end_of_line = 0x06;

    void SetUp() override
    {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
            GTEST_SKIP() << "no pseudo-terminal here";
        const char *name = ptsname(master);
        ASSERT_NE(name, nullptr);
        slave = open(name, O_RDWR | O_NOCTTY);
        ASSERT_GE(slave, 0);
        termios mode{};
        ASSERT_EQ(tcgetattr(slave, &mode), 0);
        mode.c_iflag = 0;
        mode.c_oflag = 0;
        mode.c_lflag = ICANON;
        for (cc_t &c : mode.c_cc)
            c = _POSIX_VDISABLE;
        mode.c_cc[VEOF] = end_of_line;
        ASSERT_EQ(tcsetattr(slave, TCSANOW, &mode), 0);
        fs::create_symlink(name, dir / "tty.TLD");
    }

    void TearDown() override
    {
        if (slave >= 0)
            close(slave);
        if (master >= 0)
            close(master);
    }

    // Queues the lines, each ended by the end-of-line character.
    void type(const std::vector<std::string> &lines)
    {
        std::string text;
        for (const std::string &line : lines)
            text += line + static_cast<char>(end_of_line);
        ASSERT_EQ(write(master, text.data(), text.size()),
                  static_cast<ssize_t>(text.size()));
    }

    int master = -1;
    int slave = -1;
};

TEST_F(Terminal, ReadsGoOnAfterAReadOfNothing)
{
    type({from_hex("00 00 0A 00 00 04 00 41"), "", from_hex("42 43 05")});
    // The program must end by itself, having read no further than the end
    // record: a reading that waits for more would hang here, so it is
    // stopped after a while.
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(20);
        RunResult result = run_program(mkbin_path, {"tty"}, dir.path);
        std::FILE *log = std::fopen((dir / "log").c_str(), "wb");
        std::fprintf(log, "%d\n%s", result.status, result.out.c_str());
        std::fclose(log);
        _exit(0);
    }
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    ASSERT_TRUE(WIFEXITED(wstatus)) << "mkbin did not end after the end record";
    EXPECT_EQ(got("log"), "0\n" + read_errors(1));
    EXPECT_EQ(to_hex(got("tty.BIN")), "41 FF 42 43");
}

} // namespace
