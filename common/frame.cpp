#include "frame.h"

#include <csignal>

#ifdef _WIN32
#include <filesystem>
#include <system_error>
#else
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Position of the dot that starts the extension, or npos when there is none.
std::size_t extension_dot(const std::string &name)
{
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos)
        return dot;
    for (std::size_t i = dot + 1; i < name.size(); i++)
        if (is_separator(name[i]))
            return std::string::npos;
    return dot;
}

// The answer at the prompt: one word of at most 79 characters, or nothing.
std::string ask_input_name()
{
    char format[16];
    std::snprintf(format, sizeof format, "%%%ds", prompt_name_max);
    char answer[prompt_name_max + 1] = {};
    std::fputs("input file: ", stdout);
    std::fflush(stdout);
    if (std::scanf(format, answer) != 1)
        answer[0] = '\0';
    return answer;
}

// What opening the output came to: the stream where it was opened.
enum class opening { opened, is_input, failed };
struct output_opening {
    opening outcome;
    std::FILE *out;
};

#ifndef _WIN32
// A file that writing changes under its reader: a regular file or a
// block device. FIFOs and character devices are streams, never the same
// bytes twice.
bool same_storage(const struct stat &a, const struct stat &b)
{
    if (S_ISBLK(a.st_mode) && S_ISBLK(b.st_mode))
        return a.st_rdev == b.st_rdev;
    return S_ISREG(a.st_mode) && S_ISREG(b.st_mode) && a.st_dev == b.st_dev &&
           a.st_ino == b.st_ino;
}

bool same_storage(int fd, const struct stat &other)
{
    struct stat mine {};
    return fstat(fd, &mine) == 0 && same_storage(mine, other);
}

// Opens for writing without emptying; `created` when this open made it.
int open_unemptied(const std::string &name, bool &created)
{
    created = false;
    int fd = open(name.c_str(), O_WRONLY);
    if (fd >= 0 || errno != ENOENT)
        return fd;
    fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
    if (fd >= 0)
        created = true;
    else if (errno == EEXIST)
        fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
    return fd;
}

// Removes the file this run created, while the name still leads to it.
void remove_created(const std::string &name, int fd)
{
    struct stat now {};
    if (stat(name.c_str(), &now) == 0 && same_storage(fd, now))
        unlink(name.c_str());
}
#endif

// The existing file that `output` names is the input, open as `in` under
// `input_name`: refused before anything opens it for writing. Windows
// compares the names, since the standard library gives no identity of an
// open stream there; elsewhere the open input is compared.
bool names_input(const std::string &output, [[maybe_unused]] std::FILE *in,
                 [[maybe_unused]] const std::string &input_name)
{
#ifdef _WIN32
    namespace fs = std::filesystem;
    std::error_code ec;
    return fs::is_regular_file(fs::path(output), ec) &&
           fs::equivalent(fs::path(input_name), fs::path(output), ec) && !ec;
#else
    struct stat existing {};
    return stat(output.c_str(), &existing) == 0 && same_storage(fileno(in), existing);
#endif
}

// Opens the output. Elsewhere than on Windows the open output is compared
// with the open input, so that no change of the name since the check by
// name can empty the input; a regular file is emptied only then, and a
// file that this run created and could not prepare is removed again.
output_opening create_output(const std::string &name, const char *mode, [[maybe_unused]] std::FILE *in)
{
#ifdef _WIN32
    std::FILE *out = std::fopen(name.c_str(), mode);
    return {out != nullptr ? opening::opened : opening::failed, out};
#else
    bool created = false;
    int fd = open_unemptied(name, created);
    if (fd < 0)
        return {opening::failed, nullptr};
    struct stat output {};
    struct stat input {};
    output_opening opened = {opening::failed, nullptr};
    if (fstat(fd, &output) == 0 && fstat(fileno(in), &input) == 0) {
        if (same_storage(output, input))
            opened.outcome = opening::is_input;
        else if (!S_ISREG(output.st_mode) || ftruncate(fd, 0) == 0)
            opened.out = fdopen(fd, mode);
    }
    if (opened.out != nullptr) {
        opened.outcome = opening::opened;
        return opened;
    }
    if (created)
        remove_created(name, fd);
    close(fd);
    return opened;
#endif
}

// Opens the output, refusing one that is the input itself.
output_opening open_output(const std::string &name, const char *mode, std::FILE *in,
                           const std::string &input_name)
{
    if (names_input(name, in, input_name))
        return {opening::is_input, nullptr};
    return create_output(name, mode, in);
}

// A write to a pipe whose reader has gone is then a failed write like any
// other, and the run goes on to its end, rather than being killed.
void ignore_broken_pipes()
{
#ifdef SIGPIPE
    std::signal(SIGPIPE, SIG_IGN);
#endif
}

// A closed standard descriptor would be taken by the first file opened, so
// that messages went into the image. Each closed one is put on the null
// device first; false when that can't be done.
bool fill_standard_descriptors()
{
#ifndef _WIN32
    for (int fd = 0; fd <= 2; fd++) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        if (open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY) != fd)
            return false;
    }
#endif
    return true;
}

} // namespace

void put_output(std::FILE *out, const void *bytes, std::size_t size)
{
    if (size > 0 && !std::ferror(out))
        std::fwrite(bytes, 1, size, out);
}

void add_default_extension(std::string &name, const char *extension)
{
    if (extension_dot(name) != std::string::npos)
        return;
    name += '.';
    name += extension;
}

void strip_extension(std::string &name)
{
    std::size_t dot = extension_dot(name);
    if (dot != std::string::npos)
        name.erase(dot);
}

int run_frame(int argc, char **argv, const ToolProfile &profile,
              converter convert)
{
    ignore_broken_pipes();
    // cppcheck-suppress knownConditionTrueFalse ; always true on Windows only
    if (!fill_standard_descriptors())
        return 255;
    std::string name = argc > 1 ? std::string(argv[1]) : ask_input_name();
    add_default_extension(name, profile.input_extension);
    std::FILE *in = std::fopen(name.c_str(), profile.input_mode);
    if (in == nullptr) {
        std::printf(" -- can't open input file %s\n", name.c_str());
        return 1;
    }
    std::string input_name = name;

    if (argc > 2)
        name = argv[2];
    else
        strip_extension(name);
    add_default_extension(name, profile.output_extension);
    const output_opening opened = open_output(name, profile.output_mode, in, input_name);
    if (opened.outcome != opening::opened) {
        std::printf(opened.outcome == opening::is_input ? " -- output file is the input file %s\n"
                                                        : " -- can't open output file %s\n",
                    name.c_str());
        std::fclose(in);
        return 1;
    }
    std::FILE *out = opened.out;

    // The converters gather whole blocks themselves; a stream buffer would
    // only split them into several writes.
    std::setvbuf(out, nullptr, _IONBF, 0);
    convert(in, out, name);

    // A host read or write error is a failed run, even though the
    // converter carried on to its normal end; so is a message or prompt
    // that could not be written.
    bool failed = std::ferror(in) || std::ferror(out);
    if (std::ferror(in) && profile.read_error_message != nullptr)
        std::printf("%s%s\n", profile.read_error_message, input_name.c_str());
    std::fclose(in);
    if (std::fclose(out) != 0)
        failed = true;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        failed = true;
    return failed ? 255 : 0;
}
