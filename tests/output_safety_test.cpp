// The image and the input are never lost: an output that is the input under
// a name that changes while the program runs, an output pipe whose reader
// goes, and a write that fails part way.
#include "load_file.h"
#include "test_support.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A load file of three full image blocks and a little more, without a
// message to write.
std::string large_load_file(std::string &image)
{
    std::string load_file = from_hex("00 00");
    for (int i = 0; i < 7; i++) {
        load_file += from_hex("0A 00 00 FF FF") + std::string(0xFFFF, static_cast<char>('a' + i));
        image += std::string(0xFFFF, static_cast<char>('a' + i));
    }
    return load_file + from_hex("05");
}

// Another process turns the output name into a link to the input and back
// again, as fast as it can, while mkbin runs again and again: the input is
// never emptied, whenever the link comes.
TEST_F(ProgramTest, OutputNameThatBecomesTheInputNeverEmptiesIt)
{
    const std::string load_file = from_hex("00 00 | 0A 00 00 02 00 41 42 | 05");
    put("in.TLD", load_file);
    const std::string input = dir / "in.TLD";
    const std::string output = dir / "out.BIN";
    std::atomic<bool> done{false};
    std::thread flipper([&] {
        while (!done) {
            unlink(output.c_str());
            if (symlink(input.c_str(), output.c_str()) != 0)
                continue;
            unlink(output.c_str());
        }
    });
    int refused = 0, written = 0;
    // Until the race has gone both ways, or long enough to say it can't.
    for (int i = 0; i < 3000 && got("in.TLD") == load_file && (refused == 0 || written == 0); i++) {
        RunResult result = run(mkbin_path, {"in", "out.BIN"});
        EXPECT_TRUE(result.status == 0 || result.status == 1) << result.status;
        refused += result.status == 1;
        written += result.status == 0;
    }
    done = true;
    flipper.join();
    EXPECT_TRUE(got("in.TLD") == load_file) << "the input was emptied";
    EXPECT_GT(refused, 0) << "the link never came while mkbin ran: no race was tried";
    EXPECT_GT(written, 0) << "the name was never free while mkbin ran: no race was tried";
}

// An output that is a pipe (a FIFO) whose reader goes after its first byte:
// the run ends with status 255, not killed by the host.
TEST_F(ProgramTest, OutputFifoWhoseReaderGoes)
{
    std::string image;
    put("big.TLD", large_load_file(image));
    const std::string fifo = dir / "out.BIN";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread reader([&] {
        int fd = open(fifo.c_str(), O_RDONLY);
        char byte;
        if (fd >= 0) {
            EXPECT_EQ(read(fd, &byte, 1), 1);
            close(fd);
        }
    });
    RunResult result = run(mkbin_path, {"big", "out.BIN"});
    reader.join();
    EXPECT_EQ(result.status, 255);
    EXPECT_EQ(result.out, "");
}

// Runs `program` with `args` in `dir` under strace with `options`; false
// where strace can't trace it here (none installed, or a cross build, whose
// programs run in an emulator).
bool run_traced(const std::string &dir, const std::vector<std::string> &options,
                const std::string &program, const std::vector<std::string> &args,
                RunResult &result)
{
    if (command_line(program, {}).size() > 1 ||
        std::system("strace -o /dev/null -e inject=write:error=EIO:when=1 true 2>/dev/null") != 0)
        return false;
    // The leak checker of a sanitizer build refuses to run under a tracer.
    std::vector<std::string> line = {"ASAN_OPTIONS=detect_leaks=0", "strace"};
    line.insert(line.end(), options.begin(), options.end());
    line.push_back(program);
    line.insert(line.end(), args.begin(), args.end());
    result = run_program("env", line, dir);
    return true;
}

// The host's write number `failing` (from 1) fails with EIO.
bool run_with_failing_write(const std::string &dir, const std::string &program,
                            const std::vector<std::string> &args, int failing,
                            RunResult &result)
{
    return run_traced(dir,
                      {"-f", "-o", "/dev/null", "-e", "trace=write", "-e",
                       "inject=write:error=EIO:when=" + std::to_string(failing)},
                      program, args, result);
}

// A write that fails part way: nothing is written after it, so the output
// holds a prefix of what a sound run writes, and the status says it
// failed. Each program's input takes more than one write: mkbin's first
// write is a whole image block, mkarr's the array's head.
struct FailedWriteCase {
    const char *what;
    const char *program;
    std::string input_name, output_name;
    std::string input;
    std::size_t first_write;
};

void PrintTo(const FailedWriteCase &c, std::ostream *os) { *os << c.what; }

std::vector<FailedWriteCase> failed_write_cases()
{
    std::string image;
    return {{"mkbin", mkbin_path, "big.TLD", "big.BIN", large_load_file(image), image_block_size},
            {"mkarr", mkarr_path, "big.BIN", "big.ARR", std::string(100000, '\x33'),
             std::string("static char big[] = {").size()}};
}

class FailedWrite : public ProgramTest, public testing::WithParamInterface<FailedWriteCase> {};

TEST_P(FailedWrite, NothingIsWrittenAfterIt)
{
    const FailedWriteCase &c = GetParam();
    put(c.input_name, c.input);
    ASSERT_EQ(run(c.program, {"big"}).status, 0);
    const std::string whole = got(c.output_name);
    RunResult result;
    if (!run_with_failing_write(dir.path, c.program, {"big"}, 2, result))
        GTEST_SKIP() << "strace can't inject failed writes here";
    EXPECT_EQ(result.status, 255);
    const std::string written = got(c.output_name);
    EXPECT_TRUE(whole.compare(0, written.size(), written) == 0) << "not a prefix of the output";
    EXPECT_EQ(written.size(), c.first_write);
}

INSTANTIATE_TEST_SUITE_P(Programs, FailedWrite, testing::ValuesIn(failed_write_cases()),
                         name_of_what<FailedWriteCase>);

// Each block of the image reaches the host in one write of the whole
// block; only the last one is shorter.
TEST_F(ProgramTest, EachImageBlockIsOneWriteOfTheHost)
{
    std::string image;
    put("big.TLD", large_load_file(image));
    RunResult result;
    if (!run_traced(dir.path, {"-o", "trace", "-e", "trace=openat,write"}, mkbin_path, {"big"},
                    result))
        GTEST_SKIP() << "strace can't trace the programs here";
    ASSERT_EQ(result.status, 0);
    EXPECT_EQ(got("big.BIN"), image);
    // The output's descriptor, from its open, then the sizes written to it.
    std::istringstream trace(got("trace"));
    std::string line, fd;
    std::vector<std::size_t> writes;
    while (std::getline(trace, line)) {
        if (line.find("openat(") == 0 && line.find("\"big.BIN\"") != std::string::npos)
            fd = line.substr(line.rfind('=') + 2);
        else if (!fd.empty() && line.find("write(" + fd + ",") == 0)
            writes.push_back(std::stoul(line.substr(line.rfind('=') + 2)));
    }
    std::vector<std::size_t> wanted(image.size() / image_block_size, image_block_size);
    wanted.push_back(image.size() % image_block_size);
    EXPECT_EQ(writes, wanted);
}

// A run refused because its output is the input never opens the input for
// writing: watchers see no write-open, and an overlay file system copies
// nothing up. The names are those of a derived output and of a link.
TEST_F(ProgramTest, RefusedRunNeverOpensTheInputForWriting)
{
    const std::string load_file = from_hex("00 00 | 0A 00 00 01 00 41 | 05");
    put("prog.BIN", load_file);
    fs::create_symlink("prog.BIN", dir / "link.x");
    for (const std::vector<std::string> &args :
         {std::vector<std::string>{"prog.BIN"}, std::vector<std::string>{"prog.BIN", "link.x"}}) {
        RunResult result;
        if (!run_traced(dir.path, {"-o", "trace", "-e", "trace=openat,open"}, mkbin_path, args,
                        result))
            GTEST_SKIP() << "strace can't trace the programs here";
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.out, " -- output file is the input file " + args.back() + "\n");
        const std::string trace = got("trace");
        EXPECT_EQ(trace.find("O_WRONLY"), std::string::npos) << trace;
        EXPECT_EQ(trace.find("O_RDWR"), std::string::npos) << trace;
        EXPECT_EQ(got("prog.BIN"), load_file);
    }
}

// An output that is the input and can't be opened for writing at all (the
// input belongs to another user) is still named for what it is.
TEST_F(ProgramTest, OutputThatIsTheInputAndCantBeWritten)
{
    const std::string load_file = from_hex("00 00 | 05");
    put("prog.BIN", load_file);
    std::vector<std::string> line = command_line(mkbin_path, {"prog.BIN"});
    if (geteuid() == 0) {
        // As root, the run is made as another user, who may read only.
        if (std::system("setpriv --version >/dev/null 2>&1") != 0)
            GTEST_SKIP() << "no setpriv to run as another user";
        const fs::perms reader = fs::perms::others_read | fs::perms::others_exec;
        fs::permissions(dir.path, reader, fs::perm_options::add | fs::perm_options::nofollow);
        // That user runs a copy of mkbin here: a loader that runs a cross
        // build's mkbin opens it as that user, who may not reach the build.
        fs::copy_file(mkbin_path, dir / "mkbin");
        std::replace(line.begin(), line.end(), std::string(mkbin_path), dir / "mkbin");
        line.insert(line.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups"});
        line.insert(line.begin(), "setpriv");
    } else {
        const fs::perms read_only = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
        fs::permissions(dir / "prog.BIN", read_only, fs::perm_options::replace | fs::perm_options::nofollow);
    }
    const std::string program = line.front();
    line.erase(line.begin());
    RunResult result = run_program(program, line, dir.path);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, " -- output file is the input file prog.BIN\n");
    EXPECT_EQ(got("prog.BIN"), load_file);
}

// The same block device as input and output is refused as the same
// regular file is; a character device such as the null device is a
// stream, and is written as always.
TEST_F(ProgramTest, SameDeviceAsInputAndOutput)
{
    RunResult null_run;
    fs::create_symlink("/dev/null", dir / "n.x");
    null_run = run(mkbin_path, {"n.x", "n.x"});
    EXPECT_EQ(null_run.status, 0);
    EXPECT_EQ(null_run.out, read_errors(3) + bad_record(255));

    std::string image(4096, '\x5a');
    put("disk.img", from_hex("00 00 | 05") + image);
    FILE *attach = popen(("losetup --show -f " + dir / "disk.img" + " 2>/dev/null").c_str(), "r");
    char device[64] = {};
    bool attached = attach != nullptr && std::fgets(device, sizeof device, attach) != nullptr;
    if (attach != nullptr)
        pclose(attach);
    if (!attached)
        GTEST_SKIP() << "no loop device can be attached here (needs root and losetup)";
    std::string name(device);
    name.erase(name.find_last_not_of('\n') + 1);
    fs::create_symlink(name, dir / "d.x");
    RunResult result = run(mkbin_path, {"d.x", "d.x"});
    std::system(("losetup -d " + name).c_str());
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, " -- output file is the input file d.x\n");
    EXPECT_EQ(got("disk.img"), from_hex("00 00 | 05") + image);
}

// Runs `program` under strace, held for half a second at the call that
// `options` (strace's: what to trace, and an inject= with its
// delay_enter) name: once the trace shows the call begun, `meanwhile`
// runs, as another process would while the program waits there. False
// where strace can't hold it.
template <typename Action>
bool held_run(const std::string &dir, std::vector<std::string> options, const std::string &begun,
              const std::string &program, const std::vector<std::string> &args, Action meanwhile,
              RunResult &result)
{
    TempDir trace_dir;
    const std::string trace = trace_dir / "trace";
    options.insert(options.begin(), {"-o", trace});
    bool traced = true;
    std::thread run([&] { traced = run_traced(dir, options, program, args, result); });
    bool seen = false;
    for (int i = 0; i < 2000 && traced && !seen; i++) {
        seen = fs::exists(trace) && read_file(trace).find(begun) != std::string::npos;
        if (!seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (seen)
        meanwhile();
    run.join();
    EXPECT_TRUE(seen || !traced) << "the program never began " << begun;
    return traced;
}

// The name becomes a link to the input just before the output's first
// open, after the check by name: the open files are compared, and the
// input is never emptied.
TEST_F(ProgramTest, OutputNameThatBecomesTheInputAtTheOpenNeverEmptiesIt)
{
    const std::string load_file = from_hex("00 00 | 0A 00 00 02 00 41 42 | 05");
    put("in.TLD", load_file);
    RunResult result;
    if (!held_run(dir.path, {"-P", "out.BIN", "-e", "trace=openat", "-e", "inject=openat:delay_enter=500000:when=1"},
                  "\"out.BIN\", O_WRONLY",
                  mkbin_path, {"in", "out.BIN"},
                  [&] { ASSERT_EQ(symlink((dir / "in.TLD").c_str(), (dir / "out.BIN").c_str()), 0); }, result))
        GTEST_SKIP() << "strace can't hold the programs here";
    EXPECT_TRUE(got("in.TLD") == load_file) << "the input was emptied";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, " -- output file is the input file out.BIN\n");
}

// Another process makes the output's name just before this run creates it:
// the run takes that file as its output and goes on.
TEST_F(ProgramTest, AnOutputMadeByAnotherProcessAtTheCreateIsWritten)
{
    put("in.TLD", from_hex("00 00 | 0A 00 00 02 00 41 42 | 05"));
    RunResult result;
    if (!held_run(dir.path, {"-P", "out.BIN", "-e", "trace=openat", "-e", "inject=openat:delay_enter=500000:when=2"},
                  "O_CREAT|O_EXCL", mkbin_path,
                  {"in", "out.BIN"}, [&] { write_file(dir / "out.BIN", "made elsewhere"); }, result))
        GTEST_SKIP() << "strace can't hold the programs here";
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(got("out.BIN"), "AB");
}

// A file that takes the output's name while the run fails to empty the
// output it created is another file: it is kept.
TEST_F(ProgramTest, AFileThatTakesTheOutputsNameWhileItIsPreparedIsKept)
{
    put("in.TLD", from_hex("00 00 | 05"));
    put("other", "another file");
    RunResult result;
    if (!held_run(dir.path, {"-e", "trace=ftruncate", "-e", "inject=ftruncate:error=EPERM:delay_enter=500000"},
                  "ftruncate(", mkbin_path,
                  {"in", "out.BIN"},
                  [&] { ASSERT_EQ(rename((dir / "other").c_str(), (dir / "out.BIN").c_str()), 0); }, result))
        GTEST_SKIP() << "strace can't hold the programs here";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, " -- can't open output file out.BIN\n");
    EXPECT_EQ(got("out.BIN"), "another file");
}

// Runs `script` by sh in `dir`, in a mount namespace of its own, with
// `programs` as $0, $1 and on; false where none is to be had (an emulated
// program runs outside it, and a script that can't mount ends with 77),
// with the reason in `result.err`.
bool run_in_own_mounts(const std::string &dir, const std::string &script, const std::vector<std::string> &programs,
                       RunResult &result)
{
    if (command_line(mkbin_path, {}).size() > 1) {
        result.err = "an emulated program runs outside it";
        return false;
    }
    std::vector<std::string> line = {"-m", "sh", "-c", script};
    line.insert(line.end(), programs.begin(), programs.end());
    result = run_program("unshare", line, dir);
    return result.status != 77 && result.err.find("unshare") == std::string::npos;
}

// Two files of one inode number on two file systems (the first file of
// each new tmpfs has the same one) are two files: the output is not taken
// for the input.
TEST_F(ProgramTest, FilesOfOneInodeNumberOnTwoFileSystemsAreTwo)
{
    put("source.TLD", from_hex("00 00 | 0A 00 00 02 00 41 42 | 05"));
    const std::string script =
        "mkdir a b && mount -t tmpfs none a && mount -t tmpfs none b || exit 77\n"
        "cp source.TLD a/in.TLD && \"$0\" a/in.TLD b/out.BIN >said; status=$?\n"
        "[ \"$(stat -c %i a/in.TLD)\" = \"$(stat -c %i b/out.BIN)\" ] || echo 'other inode numbers' >>said\n"
        "cat b/out.BIN >image; exit $status\n";
    RunResult result;
    if (!run_in_own_mounts(dir.path, script, {mkbin_path}, result))
        GTEST_SKIP() << "no mount namespace of our own here: " << result.err;
    EXPECT_EQ(result.status, 0) << got("said");
    EXPECT_EQ(got("said"), "");
    EXPECT_EQ(got("image"), "AB");
}

// Which call of close, counted from 1, closes `output` in a run of
// `program` with `args`: found by a first run under strace; 0 where strace
// can't trace it here.
int close_of_output(const std::string &dir, const std::string &program, const std::vector<std::string> &args,
                    const std::string &output)
{
    RunResult traced;
    if (!run_traced(dir, {"-o", "trace.log", "-e", "trace=openat,close"}, program, args, traced))
        return 0;
    std::istringstream log(read_file(dir + "/trace.log"));
    std::string fd, line;
    int closes = 0;
    while (std::getline(log, line)) {
        if (line.compare(0, 6, "close(") == 0) {
            closes++;
            if (!fd.empty() && line.compare(6, fd.size() + 1, fd + ")") == 0)
                return closes;
        } else if (line.find("\"" + output + "\"") != std::string::npos && line.find("= ") != std::string::npos) {
            fd = line.substr(line.rfind("= ") + 2);
        }
    }
    return 0;
}

// A host that fails the output's close (where a file system reports a
// write that did not land) makes a failed run, for both programs.
TEST_F(ProgramTest, AFailedCloseOfTheOutputIsAFailedRun)
{
    put("prog.TLD", from_hex("00 00 | 0A 00 00 01 00 41 | 05"));
    for (const auto &program_output : {std::pair<const char *, const char *>{mkbin_path, "prog.BIN"},
                                       std::pair<const char *, const char *>{mkarr_path, "prog.ARR"}}) {
        const std::vector<std::string> args = {"prog", program_output.second};
        if (program_output.first == mkarr_path) {
            ASSERT_EQ(run(mkbin_path, {"prog"}).status, 0);
        }
        const int close = close_of_output(dir.path, program_output.first, args, program_output.second);
        if (close == 0) {
            GTEST_SKIP() << "strace can't trace the programs here";
        }
        RunResult result;
        ASSERT_TRUE(run_traced(dir.path, {"-o", "/dev/null", "-e", "inject=close:error=EIO:when=" + std::to_string(close)},
                               program_output.first, args, result));
        EXPECT_EQ(result.status, 255) << program_output.first;
        EXPECT_EQ(result.out, "") << program_output.first;
    }
}

// Closed standard streams are filled with the null device before anything
// else; where it can't be opened (none in the /dev of a mount namespace of
// the test's own), the run fails at once.
TEST_F(ProgramTest, StandardStreamsThatCantBeFilledAreAFailedRun)
{
    put("prog.TLD", from_hex("00 00 | 0A 00 00 01 00 41 | 05"));
    const std::string script =
        "mount -t tmpfs none /dev || exit 77\n"
        "\"$0\" prog <&- >&- 2>&-; echo $? >status\n"
        "\"$1\" prog <&- >&- 2>&-; echo $? >>status\n";
    RunResult result;
    if (!run_in_own_mounts(dir.path, script, {mkbin_path, mkarr_path}, result))
        GTEST_SKIP() << "no mount namespace of our own here: " << result.err;
    EXPECT_EQ(got("status"), "255\n255\n");
    EXPECT_FALSE(fs::exists(dir / "prog.BIN"));
}

// An output that this run created and then could not prepare (a file
// system that refuses to empty it) is removed again.
TEST_F(ProgramTest, OutputThatCantBePreparedIsNotLeftBehind)
{
    put("prog.TLD", from_hex("00 00 | 05"));
    RunResult result;
    if (!run_traced(dir.path, {"-o", "/dev/null", "-e", "inject=ftruncate:error=EPERM"},
                    mkbin_path, {"prog"}, result))
        GTEST_SKIP() << "strace can't inject failed calls here";
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, " -- can't open output file prog.BIN\n");
    EXPECT_EQ(files(), std::set<std::string>{"prog.TLD"});
}

// Outputs are created as any program creates files: 0666 less the umask.
TEST_F(ProgramTest, OutputsAreCreatedWithTheUmask)
{
    put("prog.TLD", from_hex("00 00 | 0A 00 00 01 00 41 | 05"));
    for (mode_t mask : {mode_t{022}, mode_t{0}, mode_t{077}}) {
        const mode_t old = umask(mask);
        RunResult image = run(mkbin_path, {"prog"});
        RunResult text = run(mkarr_path, {"prog"});
        umask(old);
        ASSERT_EQ(image.status, 0);
        ASSERT_EQ(text.status, 0);
        for (const char *output : {"prog.BIN", "prog.ARR"}) {
            struct stat made {};
            ASSERT_EQ(stat((dir / output).c_str(), &made), 0);
            EXPECT_EQ(made.st_mode & 0777, 0666 & ~mask) << output << " under umask " << mask;
            fs::remove(dir / output);
        }
    }
}

// After its output has failed, mkarr still reads its input to the end, so
// that the program writing into it through a pipe is not killed.
TEST_F(ProgramTest, MkarrReadsToTheEndAfterAFailedWrite)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    ASSERT_EQ(mkfifo((dir / "in.BIN").c_str(), 0600), 0);
    fs::create_symlink("/dev/full", dir / "full.x");
    // The status is that of the writer: 141 where SIGPIPE killed it.
    RunResult result = run_program(
        "sh", {"-c", "head -c 3000000 /dev/zero >in.BIN & " + shell_command(mkarr_path) +
                         " in full.x; mkarr=$?; wait $!; writer=$?; echo $mkarr $writer"},
        dir.path);
    EXPECT_EQ(result.out, "255 0\n");
}

} // namespace
