/*
 * Runs programs under test in child processes and gives tests their throwaway folders, scripted
 * streams and captured output. run_program writes the input to a file in a TempDir of its own,
 * forks, points the child's descriptors at files there and reads them back after the wait. Each
 * TempDir stands in one root folder, whose path is also kept in a plain char array for the alarm
 * handler. A listener added during static initialisation arms the alarm for each test; the handler
 * kills the group that run_program published, removes the root and lets the signal end the
 * process.
 */
#include "test_support.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include <climits>
#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#ifndef MKBIN_PATH
#error "MKBIN_PATH must name the built mkbin"
#endif

namespace {

// How long one test may run (MKBIN_TEST_SECONDS, default 60): a conversion
// that never ends fails its test then, rather than at the test runner's
// far limit, and so does a program that a test started, which gets the
// same alarm.
unsigned test_seconds()
{
    const char *setting = std::getenv("MKBIN_TEST_SECONDS");
    // A setting of 0, or one that doesn't start with a number, gives 0, and alarm(0) arms nothing.
    return setting != nullptr ? static_cast<unsigned>(std::strtoul(setting, nullptr, 10)) : 60;
}

// The process group of the program that a test is running, which the
// alarm ends with the test (a traced program too, whose tracer alone
// would not take it along).
volatile std::sig_atomic_t running_group = 0;

// The folder that holds every TempDir of this process, as the watchdog
// removes it: set once, before any test starts.
char scratch_path[PATH_MAX] = "";

// The folder of this process's TempDirs, made at the first call.
const std::string &scratch_root()
{
    // The static runs this once, for the first TempDir; until then scratch_path is empty and
    // remove_scratch returns at once.
    static const std::string root = [] {
        const char *base = std::getenv("MKBIN_SCRATCH");
        std::string pattern = (base != nullptr && *base != '\0'
                                   ? std::filesystem::path(base)
                                   : std::filesystem::temp_directory_path()) /
                              "mkbin-test-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        // Another user, as which some tests run a program, may pass
        // through to a folder that such a test opens to it.
        namespace fs = std::filesystem;
        // Execute without read lets others pass through to a path they know but not list the
        // folder, which mkdtemp made for its owner alone.
        const fs::perms through = fs::perms::group_exec | fs::perms::others_exec;
        fs::permissions(pattern, through, fs::perm_options::add | fs::perm_options::nofollow);
        std::snprintf(scratch_path, sizeof scratch_path, "%s", pattern.c_str());
        // Covers a normal exit only: a process ended by a signal runs no exit handlers, so the
        // watchdog calls remove_scratch itself. The error_code form keeps an exception from
        // leaving the handler.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(scratch_path, ec);
        });
        return pattern;
    }();
    return root;
}

// Removes the scratch folder from within a signal handler, where only
// fork, exec and wait may be called.
void remove_scratch()
{
    if (scratch_path[0] == '\0')
        return;
    pid_t pid = fork();
    if (pid == 0) {
        execl("/bin/rm", "rm", "-rf", scratch_path, static_cast<char *>(nullptr));
        // Reached only if rm can't be started; _exit skips the exit handlers and stream buffers
        // copied from the parent.
        _exit(127);
    }
    // Without this wait the test process could be gone before its folder is.
    if (pid > 0)
        waitpid(pid, nullptr, 0);
}

void end_the_test(int)
{
    // A negative number names the whole group. At 0 the call would hit the test process's own
    // group, hence the check. Killing comes before removal so that the program can't write new
    // files while rm works.
    if (running_group > 0)
        kill(-running_group, SIGKILL);
    remove_scratch();
    // With the default action back, the raised alarm ends the process by signal, so whoever waits
    // for it sees SIGALRM and not an ordinary exit.
    signal(SIGALRM, SIG_DFL);
    raise(SIGALRM);
}

struct Watchdog : testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo &) override
    {
        signal(SIGALRM, end_the_test);
        alarm(test_seconds());
    }
    // Cancels what is left of the alarm, so it can't go off between tests.
    void OnTestEnd(const testing::TestInfo &) override { alarm(0); }
};

// The constant exists for its initialiser, which adds the listener before main runs. The listener
// list takes ownership of the Watchdog.
const bool watchdog_set = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new Watchdog);
    return true;
}();

} // namespace

const char *const mkbin_path = MKBIN_PATH;
const char *const mkarr_path = MKARR_PATH;
const char *const mkhdr_path = MKHDR_PATH;
const char *const examples_dir = EXAMPLES_DIR;

std::vector<std::string> command_line(const std::string &program,
                                      const std::vector<std::string> &args)
{
    std::vector<std::string> line;
    const std::string emulator = MKBIN_EMULATOR; // words split by "|"
    // The comparison is by text, so a program given by the same path in another string also gets
    // the emulator.
    if (!emulator.empty() && (program == mkbin_path || program == mkarr_path || program == mkhdr_path)) {
        std::size_t start = 0;
        // Takes the words that end at a bar; the line after the loop adds the last one.
        // "emu|-L|/root" gives "emu" and "-L" here, then "/root".
        for (std::size_t bar; (bar = emulator.find('|', start)) != std::string::npos; start = bar + 1)
            line.push_back(emulator.substr(start, bar - start));
        line.push_back(emulator.substr(start));
    }
    line.push_back(program);
    line.insert(line.end(), args.begin(), args.end());
    return line;
}

std::string shell_command(const std::string &program)
{
    std::string command;
    for (const std::string &word : command_line(program, {}))
        command += (command.empty() ? "'" : " '") + word + "'";
    return command;
}

std::string from_hex(const std::string &text)
{
    std::string bytes;
    // Holds the high digit while its partner is awaited, -1 when there is none. Blanks and
    // comments leave it alone, so "4 1" still gives 4 * 16 + 1 = 65, one byte.
    int pending = -1;
    for (std::size_t i = 0; i < text.size(); i++) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '#') {
            while (i < text.size() && text[i] != '\n')
                i++;
            // The index stands on the line end or past the text, and the loop's own step moves on
            // from there.
            continue;
        }
        if (std::isspace(c) || c == '|')
            continue;
        if (!std::isxdigit(c))
            throw std::invalid_argument("not hex: " + text.substr(i, 10));
        int digit = std::isdigit(c) ? c - '0' : std::tolower(c) - 'a' + 10;
        if (pending < 0) {
            pending = digit;
        } else {
            bytes += static_cast<char>(pending * 16 + digit);
            pending = -1;
        }
    }
    if (pending >= 0)
        throw std::invalid_argument("odd number of hex digits");
    return bytes;
}

std::string read_errors(int count)
{
    std::string text;
    for (int i = 0; i < count; i++)
        text += " -- error reading input file: ";
    return text;
}

std::string bad_record(int code)
{
    return " -- bad record format on input file value is " +
           std::to_string(code) + "\n";
}

std::string to_hex(const std::string &bytes)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string text;
    // The unsigned type keeps bytes from 80 up from becoming negative indexes into digits.
    for (unsigned char b : bytes) {
        if (!text.empty())
            text += ' ';
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

std::string test_name(const std::string &text)
{
    std::string name;
    // True at the start and after any dropped character, so the next letter kept becomes a
    // capital: "bad record-5" gives "BadRecord5". Texts that differ only in dropped characters get
    // the same name, which GoogleTest refuses within one suite.
    bool upper = true;
    for (unsigned char c : text) {
        if (std::isalnum(c) && c < 128) {
            name += static_cast<char>(upper ? std::toupper(c) : c);
            upper = false;
        } else {
            upper = true;
        }
    }
    return name;
}

std::FILE *stream_of(const std::string &bytes)
{
    // The file has no name to clean up and vanishes when the caller closes the stream.
    std::FILE *stream = std::tmpfile();
    if (stream == nullptr)
        throw std::runtime_error("tmpfile failed");
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::rewind(stream);
    return stream;
}

namespace {

int delete_host(void *cookie)
{
    delete static_cast<ScriptedHost *>(cookie);
    return 0;
}

ssize_t record_write(void *cookie, const char *buffer, std::size_t size)
{
    WrittenHost &host = *static_cast<WrittenHost *>(cookie);
    // Taken before the push, so it is this write's index from 0. A failing write is still listed
    // in writes, but its bytes are not kept.
    std::size_t number = host.writes.size();
    host.writes.push_back(size);
    if (number == host.failing_write) {
        errno = EIO;
        return 0; // a failed write, as the stream library expects it said
    }
    host.bytes.append(buffer, size);
    return static_cast<ssize_t>(size);
}

} // namespace

std::FILE *scripted_stream_of(const std::string &bytes,
                              const std::vector<ReadFault> &faults,
                              bool seekable)
{
    // The host is on the heap because the stream outlives this call; delete_host is handed over to
    // free it.
    return open_scripted_host(new ScriptedHost(make_scripted_host(bytes, faults)),
                              seekable, delete_host);
}

std::FILE *recording_stream(WrittenHost &host)
{
    cookie_io_functions_t functions{};
    functions.write = record_write;
    std::FILE *stream = fopencookie(&host, "wb", functions);
    // Unbuffered, so that writes reach record_write as they are made and not merged into blocks.
    // The stream only points at the host, which must outlive it.
    if (stream == nullptr || std::setvbuf(stream, nullptr, _IONBF, 0) != 0)
        throw std::runtime_error("fopencookie failed");
    return stream;
}

std::FILE *flaky_stream_of(const std::string &bytes, std::size_t fail_at)
{
    return scripted_stream_of(bytes, {{fail_at, ReadFault::error}});
}

std::string contents_of(std::FILE *stream)
{
    // Sends on what was written but still buffered before reading from the start. The stream stays
    // open, for its owner to close.
    std::fflush(stream);
    std::rewind(stream);
    std::string bytes;
    char block[4096];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, stream)) > 0)
        bytes.append(block, got);
    return bytes;
}

StdoutCapture start_capture()
{
    // Text printed earlier must go to the real output, not into the capture.
    std::fflush(stdout);
    StdoutCapture capture;
    capture.file = std::tmpfile();
    capture.saved = dup(fileno(stdout));
    if (capture.file == nullptr || capture.saved < 0 ||
        dup2(fileno(capture.file), fileno(stdout)) < 0)
        throw std::runtime_error("cannot capture standard output");
    return capture;
}

std::string end_capture(StdoutCapture &capture)
{
    // Must come before the descriptor is put back, or the last captured text would reach the real
    // output.
    std::fflush(stdout);
    dup2(capture.saved, fileno(stdout));
    close(capture.saved);
    // What the stream had on record (an error, an end) belongs to the
    // captured run, not to the tests that follow.
    std::clearerr(stdout);
    std::string written = contents_of(capture.file);
    std::fclose(capture.file);
    capture = {};
    return written;
}

std::string read_file(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        throw std::runtime_error("cannot read " + path);
    std::ostringstream bytes;
    // An empty file sets the fail bit on bytes, not on file, and the result is still "".
    bytes << file.rdbuf();
    return bytes.str();
}

void write_file(const std::string &path, const std::string &bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!file)
        throw std::runtime_error("cannot write " + path);
}

TempDir::TempDir()
{
    std::string pattern = scratch_root() + "/dir-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = pattern;
}

TempDir::~TempDir()
{
    namespace fs = std::filesystem;
    // Collects errors so that the destructor throws nothing. The walk enters a folder only at the
    // next increment, by which time its rights have been restored.
    std::error_code ec;
    // Tests make read-only files and folders; give removal its rights back,
    // but never to what a link of the test's points at outside the folder.
    for (auto it = fs::recursive_directory_iterator(path, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (!it->is_symlink(ec))
            fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ec);
    // Runs even if the walk stopped early; a link is removed itself, not followed.
    fs::remove_all(path, ec);
}

RunResult run_program(const std::string &program,
                      const std::vector<std::string> &args,
                      const std::string &dir, const std::string &input,
                      Streams streams)
{
    // Apart from dir, so the stream files don't show up among the files a test finds in its own
    // folder.
    TempDir io;
    const std::string in_path = io / "stdin";
    const std::string out_path = io / "stdout";
    const std::string err_path = io / "stderr";
    write_file(in_path, input);

    const std::vector<std::string> line = command_line(program, args);
    std::vector<char *> argv;
    // Points into line, which must stay unchanged until the exec.
    for (const std::string &word : line)
        argv.push_back(const_cast<char *>(word.c_str()));
    argv.push_back(nullptr);

    // Fork copies unwritten buffers, which could otherwise come out twice.
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        throw std::runtime_error("fork failed");
    if (pid == 0) {
        // Parent and child both set the group, so it exists whichever of them runs first.
        setpgid(0, 0);
        int in = open(in_path.c_str(), O_RDONLY);
        int out = -1;
        int ends[2];
        if (streams.out == Stdout::full) {
            out = open("/dev/full", O_WRONLY);
        } else if (streams.out == Stdout::gone) {
            if (pipe(ends) == 0) {
                // The pipe is made after the fork, so this was its only reader and the program's
                // first write raises SIGPIPE.
                close(ends[0]);
                out = ends[1];
            }
        } else {
            out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        }
        // Ignored signals stay ignored across exec, so both are put back to their defaults here.
        signal(SIGPIPE, SIG_DFL);
        signal(SIGXFSZ, SIG_DFL);
        // Setting the hard limit too keeps an unprivileged program from raising it again.
        const rlimit largest = {static_cast<rlim_t>(streams.file_limit),
                                static_cast<rlim_t>(streams.file_limit)};
        setrlimit(RLIMIT_FSIZE, &largest);
        int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0)
            _exit(125);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close(in);
        close(out);
        close(err);
        if (streams.in == Stdin::closed)
            close(0);
        if (streams.out == Stdout::closed)
            close(1);
        if (streams.err_closed)
            close(2);
        // Comes after the opens, as the stream paths may be relative to the old folder. Statuses
        // 125, 126 and 127 tell failed streams, a failed folder change and a failed exec apart.
        if (chdir(dir.c_str()) != 0)
            _exit(126);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    setpgid(pid, pid);
    running_group = pid;
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    // Once waited for, the number may be reused, and the alarm must not kill a stranger's group.
    running_group = 0;
    RunResult result;
    result.status = WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1;
    // For full and gone no such file was made, and read_file would throw.
    result.out = streams.out == Stdout::file ? read_file(out_path) : "";
    result.err = read_file(err_path);
    return result;
}

void ProgramTest::put(const std::string &name, const std::string &bytes)
{
    std::filesystem::path path = dir / name;
    if (path.has_parent_path())
        std::filesystem::create_directories(path.parent_path());
    write_file(path.string(), bytes);
}

std::set<std::string> ProgramTest::files() const
{
    namespace fs = std::filesystem;
    std::set<std::string> names;
    for (const auto &entry : fs::recursive_directory_iterator(dir.path))
        if (!entry.is_directory())
            names.insert(entry.path().lexically_relative(dir.path).string());
    return names;
}

RunResult MkhdrTest::mkhdr(const std::vector<std::string> &args) const
{
    return run_program(mkhdr_path, args, dir.path);
}

std::string MkhdrTest::folder() const
{
    return std::filesystem::path(dir.path).lexically_normal().generic_string();
}

std::string MkhdrTest::in_folder(std::string message) const
{
    const std::string spelled = folder();
    // The search goes on behind the inserted path, so a folder whose own name holds "DIR" isn't
    // replaced again without end.
    for (std::size_t at = message.find("DIR"); at != std::string::npos; at = message.find("DIR", at + spelled.size()))
        message.replace(at, 3, spelled);
    return message;
}

RunResult ProgramTest::run(const char *program,
                           const std::vector<std::string> &args,
                           const std::string &input, Streams streams)
{
    RunResult result = run_program(program, args, dir.path, input, streams);
    // A failed expectation doesn't stop the test, so the caller still gets the result.
    EXPECT_EQ(result.err, "") << "standard error is never used";
    return result;
}
