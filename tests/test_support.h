// Helpers shared by the tests: hex text, temporary streams and folders,
// and running the built programs the way a user does.
#ifndef MKBIN_TESTS_TEST_SUPPORT_H
#define MKBIN_TESTS_TEST_SUPPORT_H

#include "scripted_host.h"

#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

// Bytes from readable hex: pairs of digits; blanks, line ends and "|"
// (a record boundary) are ignored, and "#" starts a comment to the line end.
std::string from_hex(const std::string &text);

// What mkbin writes for `count` bytes it can't read, and for a bad record.
std::string read_errors(int count);
std::string bad_record(int code);

// The hex text of `bytes`, e.g. "41 FF" - for readable failure output.
std::string to_hex(const std::string &bytes);

// A temporary stream, read from its start, that holds `bytes`.
std::FILE *stream_of(const std::string &bytes);

// A read stream of `bytes` whose host reads go wrong once for each of
// `faults` (in order of offset) and then succeed again. A seekable one also
// answers seeks, as a regular file does; the other behaves like a pipe.
std::FILE *scripted_stream_of(const std::string &bytes,
                              const std::vector<ReadFault> &faults,
                              bool seekable = false);

// A stream of `bytes` whose host read fails once, when it reaches offset
// `fail_at`; the reads after that succeed again.
std::FILE *flaky_stream_of(const std::string &bytes, std::size_t fail_at);

// What a host received through a write stream: its bytes and the size of
// each write. The write numbered `failing_write` (from 0) fails with EIO;
// those after it succeed again.
struct WrittenHost {
    std::string bytes;
    std::vector<std::size_t> writes;
    std::size_t failing_write = SIZE_MAX;
};

// A write stream over `host`, unbuffered as the frame leaves an output.
std::FILE *recording_stream(WrittenHost &host);

// Everything in `stream`, from its start.
std::string contents_of(std::FILE *stream);

// Runs `call` with standard output captured, and gives what it wrote.
template <typename Call> std::string stdout_of(Call call);

// Standard output put into a temporary file, and given back.
struct StdoutCapture {
    int saved = -1;
    std::FILE *file = nullptr;
};
StdoutCapture start_capture();
std::string end_capture(StdoutCapture &capture);

std::string read_file(const std::string &path);
void write_file(const std::string &path, const std::string &bytes);

// A fresh folder, removed with everything in it at the end of the test,
// and with the test's other folders when the watchdog ends a test that ran
// too long. They all stand in one folder of the test process's own, under
// MKBIN_SCRATCH where it is set, else the system's temporary folder.
struct TempDir {
    TempDir();
    ~TempDir();
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    std::string path;
    std::string operator/(const std::string &name) const
    {
        return path + "/" + name;
    }
};

struct RunResult {
    int status;         // exit status, or -1 when killed by a signal
    std::string out;    // everything written to standard output
    std::string err;    // everything written to standard error
};

enum class Stdin { text, closed };
enum class Stdout { file, closed, full, gone };

// How a run's standard streams are set up: standard input holds the text
// given or is closed; standard output goes to a file, is closed, is a
// device that is always full, or is a pipe whose reader has gone; standard
// error goes to a file or is closed. The run starts with SIGPIPE at its
// default, as a shell starts it.
// The largest file a program under test may write: one that writes
// without end is stopped there (SIGXFSZ), not by a full disk. The 2 GiB
// image of the large-file test fits.
constexpr std::uint64_t program_file_limit = std::uint64_t{3} << 30;

struct Streams {
    Streams(Stdin in = Stdin::text, Stdout out = Stdout::file, bool err_closed = false)
        : in(in), out(out), err_closed(err_closed) {}
    Stdin in;
    Stdout out;
    bool err_closed;
    std::uint64_t file_limit = program_file_limit;
};

// Runs `program` with `args` in folder `dir`, its standard input holding
// `input`.
RunResult run_program(const std::string &program,
                      const std::vector<std::string> &args,
                      const std::string &dir, const std::string &input = "",
                      Streams streams = {});

// Paths of the built programs and of the source tree's examples.
extern const char *const mkbin_path;
extern const char *const mkarr_path;
extern const char *const mkhdr_path;
extern const char *const examples_dir;

// The command line that runs `program` with `args`: through the emulator
// of a cross build for the built programs, as it stands for any other.
std::vector<std::string> command_line(const std::string &program,
                                      const std::vector<std::string> &args);

// The same, quoted for the shell.
std::string shell_command(const std::string &program);

#include <gtest/gtest.h>

// A test name made of the letters and digits of `text`.
std::string test_name(const std::string &text);

// Names parameterised tests after their case's `what`.
template <typename Case>
std::string name_of_what(const testing::TestParamInfo<Case> &info)
{
    return test_name(info.param.what);
}

// A temporary folder to run a built program in, and its files.
class ProgramTest : public testing::Test {
protected:
    TempDir dir;

    // Writes `bytes` to `name`, making the folders it needs.
    void put(const std::string &name, const std::string &bytes);
    std::string got(const std::string &name) const { return read_file(dir / name); }
    // The names of all files under the folder, folders themselves left out.
    std::set<std::string> files() const;
    // Runs `program` in the folder; it must write nothing to standard error.
    RunResult run(const char *program, const std::vector<std::string> &args,
                  const std::string &input = "", Streams streams = {});
};

// mkhdr run in the test's folder, which its messages name as folder()
// spells it.
class MkhdrTest : public ProgramTest {
protected:
    RunResult mkhdr(const std::vector<std::string> &args) const;
    std::string folder() const;
    // `message` with each DIR in it made the test's folder.
    std::string in_folder(std::string message) const;
};

template <typename Call> std::string stdout_of(Call call)
{
    StdoutCapture capture = start_capture();
    call();
    return end_capture(capture);
}

#endif
