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

#ifdef _WIN32
// True when `output` names the very regular file already open as `input`:
// opening it for writing would empty the input before it is read.
bool is_same_file(const std::string &input, const std::string &output)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    if (!fs::is_regular_file(fs::path(output), ec))
        return false;
    return fs::equivalent(fs::path(input), fs::path(output), ec) && !ec;
}

std::FILE *open_output(const std::string &name, const char *mode, std::FILE *,
                       const std::string &input_name, bool &is_input)
{
    is_input = is_same_file(input_name, name);
    return is_input ? nullptr : std::fopen(name.c_str(), mode);
}
#else
// Opens the output without emptying it and compares the open file with the
// open input, so that no change of the name between a check and the open
// can empty the input; a regular file is emptied only then. Gives null, with
// `is_input` set when the output is the input itself.
std::FILE *open_output(const std::string &name, const char *mode, std::FILE *in,
                       const std::string &, bool &is_input)
{
    is_input = false;
    int fd = open(name.c_str(), O_WRONLY | O_CREAT, 0666);
    if (fd < 0)
        return nullptr;
    struct stat output {};
    struct stat input {};
    bool known = fstat(fd, &output) == 0;
    is_input = known && S_ISREG(output.st_mode) && fstat(fileno(in), &input) == 0 &&
               output.st_dev == input.st_dev && output.st_ino == input.st_ino;
    std::FILE *out = nullptr;
    if (known && !is_input && (!S_ISREG(output.st_mode) || ftruncate(fd, 0) == 0))
        out = fdopen(fd, mode);
    if (out == nullptr)
        close(fd);
    return out;
}
#endif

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
    bool is_input = false;
    std::FILE *out = open_output(name, profile.output_mode, in, input_name, is_input);
    if (is_input) {
        std::printf(" -- output file is the input file %s\n", name.c_str());
        std::fclose(in);
        return 1;
    }
    if (out == nullptr) {
        std::printf(" -- can't open output file %s\n", name.c_str());
        std::fclose(in);
        return 1;
    }

    // The converters gather whole blocks themselves; a stream buffer would
    // only split them into several writes.
    std::setvbuf(out, nullptr, _IONBF, 0);
    convert(in, out, name);

    // A host read or write error is a failed run, even though the
    // converter carried on to its normal end; so is a message or prompt
    // that could not be written.
    bool failed = std::ferror(in) || std::ferror(out);
    std::fclose(in);
    if (std::fclose(out) != 0)
        failed = true;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        failed = true;
    return failed ? 255 : 0;
}
