/*
 * Writes generated files so that an unchanged file can keep its place and time, and checks
 * beforehand that no output would land on an input or on another output. Except for devices and
 * FIFOs, which take their bytes directly, a write fills a new temporary file beside the target and
 * renames it over the target only once it is complete, so a failed run leaves the old file as it
 * was. Texts and callback-driven streams share that path through a filler function, and failures
 * come back as a message, with an empty string for success. Files are compared by an identity that
 * is taken afresh from the file system, since a rename can put a different file behind the same
 * path.
 */
#include "outputs.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <random>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

// Why `what` failed on `path`, with the host's reason as it stood then.
std::string why(const std::string &what, const std::string &path, int error)
{
    return "can't " + what + " " + path + ": " + std::strerror(error);
}

// Creates `path`, which must not exist yet, for writing.
std::FILE *create_new(const std::string &path, const char *mode)
{
#ifdef _WIN32
    const int text = std::strchr(mode, 'b') == nullptr ? _O_TEXT : _O_BINARY;
    const int fd = _open(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | text, _S_IREAD | _S_IWRITE);
#else
    // O_EXCL makes an existing name fail with EEXIST, which create_beside relies on to try
    // another. The umask narrows 0666, so the file that is later renamed into place has the
    // permissions of any newly created one.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
#endif
    if (fd < 0)
        return nullptr;
    std::FILE *out = fdopen(fd, mode);
    if (out == nullptr) {
        // close and remove can change errno, and the callers still read it to learn why the stream
        // could not be opened.
        const int error = errno;
        close(fd);
        std::remove(path.c_str());
        errno = error;
    }
    return out;
}

// A file of a name nobody else uses, beside `path`: two runs never share
// one, and no file of the user's is taken for it.
std::FILE *create_beside(const std::string &path, const char *mode, std::string &temporary)
{
    std::random_device device;
    std::mt19937_64 pick(device() ^ static_cast<std::uint64_t>(
                                        std::chrono::steady_clock::now().time_since_epoch().count()));
    for (int attempt = 0; attempt < 100; attempt++) {
        char suffix[24];
        // The shift leaves 48 of the 64 bits, which is exactly 12 hexadecimal digits; with the dot
        // and .tmp the suffix takes 17 characters and its terminator, within the 24.
        std::snprintf(suffix, sizeof suffix, ".%012llx.tmp", static_cast<unsigned long long>(pick() >> 16));
        temporary = path + suffix;
        std::FILE *out = create_new(temporary, mode);
        // Only a name that is already taken is worth another attempt. Other errors, such as a
        // folder that can't be written, go straight back with errno set.
        if (out != nullptr || errno != EEXIST)
            return out;
    }
    return nullptr;
}

// True when the regular files `a` and `b` hold the same bytes.
bool same_bytes(const std::string &a, const std::string &b)
{
    // Two error codes, because a success on one file would clear the error of the other. They have
    // to be checked: file_size gives the same largest value for each failure, so two failures
    // would look like equal sizes.
    std::error_code ec, other;
    if (fs::file_size(fs::u8path(a), ec) != fs::file_size(fs::u8path(b), other) || ec || other)
        return false;
    std::FILE *one = std::fopen(a.c_str(), "rb");
    std::FILE *two = one ? std::fopen(b.c_str(), "rb") : nullptr;
    bool same = two != nullptr;
    char left[1 << 14], right[1 << 14];
    while (same) {
        const std::size_t got = std::fread(left, 1, sizeof left, one);
        same = std::fread(right, 1, sizeof right, two) == got && std::memcmp(left, right, got) == 0;
        // A short read means the end or an error, which ferror tells apart below. A file of
        // exactly 16384 bytes takes a second round that reads 0 bytes from both.
        if (got < sizeof left)
            break;
    }
    // `same` can only be true here when both files were opened, so ferror never gets a null
    // stream.
    same = same && !std::ferror(one) && !std::ferror(two);
    if (two)
        std::fclose(two);
    if (one)
        std::fclose(one);
    return same;
}

// True when the regular file `path` holds `text`.
bool holds(const std::string &path, const std::string &text)
{
    std::error_code ec;
    if (kind_of(path) != file_kind::regular || fs::file_size(fs::u8path(path), ec) != text.size() || ec)
        return false;
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (in == nullptr)
        return false;
    // The extra byte catches a file that has grown since its size was taken: the read then gives
    // more than text.size() bytes. It also leaves room to read into when the text is empty.
    std::string held(text.size() + 1, '\0');
    const bool same = std::fread(&held[0], 1, held.size(), in) == text.size() && !std::ferror(in) &&
                      held.compare(0, text.size(), text) == 0;
    std::fclose(in);
    return same;
}

// Fills `out` and closes it; gives the error that stopped it, or 0.
int fill_and_close(std::FILE *out, const stream_filler &fill)
{
    const bool filled = fill(out);
    // The stream's error has to be read before fclose ends the stream. fclose can fail too, as it
    // writes out what is still buffered, but the first error is the one kept. A filler that gives
    // false without a stream error counts as EIO.
    int error = std::ferror(out) ? (errno != 0 ? errno : EIO) : 0;
    if (std::fclose(out) != 0 && error == 0)
        error = errno;
    if (!filled && error == 0)
        error = EIO;
    return error;
}

// A device or a FIFO takes the bytes as they come: it is neither read nor
// replaced.
std::string write_stream(const std::string &path, const char *mode, const stream_filler &fill)
{
    std::FILE *out = std::fopen(path.c_str(), mode);
    if (out == nullptr)
        return why("write", path, errno);
    const int error = fill_and_close(out, fill);
    return error == 0 ? "" : why("write", path, error);
}

// `changed` leaves a target with the same bytes untouched, its modification time included;
// `always` replaces it even then.
enum class when { changed, always };

std::string write_output(const std::string &path, const char *mode, const stream_filler &fill, when write)
{
    const file_kind kind = kind_of(path);
    if (kind == file_kind::stream)
        return write_stream(path, mode, fill);
    std::error_code ec;
    const fs::path target = fs::u8path(path);
    // A failure here is not reported on its own: creating the temporary file in that folder fails
    // next and gives the reason.
    if (kind == file_kind::missing && target.has_parent_path())
        fs::create_directories(target.parent_path(), ec);
    std::string temporary;
    std::FILE *out = create_beside(path, mode, temporary);
    if (out == nullptr)
        return why("write", path, errno);
    int error = fill_and_close(out, fill);
    // The comparison is made on the finished temporary file, so whatever translation `mode`
    // applies to line ends is already in the bytes compared.
    if (error == 0 && write == when::changed && kind == file_kind::regular && same_bytes(temporary, path)) {
        std::remove(temporary.c_str());
        return "";
    }
    if (error == 0) {
        fs::rename(fs::u8path(temporary), target, ec);
        error = ec.value();
    }
    if (error != 0) {
        std::remove(temporary.c_str());
        return why("write", path, error);
    }
    return "";
}

// The filler holds a reference, so `text` must outlive it; the callers below use it up within the
// same call.
stream_filler text_filler(const std::string &text)
{
    return [&text](std::FILE *out) { return std::fwrite(text.data(), 1, text.size(), out) == text.size(); };
}

// The spelling of `path` that names one file one way, for outputs that
// don't exist yet.
std::string one_spelling(const std::string &path)
{
    std::error_code ec;
    // Resolves the part of the path that exists and tidies the rest by its text: in the folder /w,
    // with no folder gen, both gen/../a.h and a.h become /w/a.h.
    fs::path spelled = fs::weakly_canonical(fs::absolute(fs::u8path(path), ec), ec);
    return (ec ? fs::u8path(path).lexically_normal() : spelled).generic_u8string();
}

} // namespace

// Only a regular file gets an identity; for the other kinds it stays empty. Links are followed, so
// a link and its target give the same one, and a path whose status can't be read counts as
// missing.
file_kind kind_of(const std::string &path, std::string &identity)
{
    identity.clear();
#ifdef _WIN32
    std::error_code ec;
    const fs::file_status status = fs::status(fs::u8path(path), ec);
    if (!fs::exists(status))
        return file_kind::missing;
    if (!fs::is_regular_file(status))
        return fs::is_directory(status) ? file_kind::folder : file_kind::stream;
    const fs::path canonical = fs::canonical(fs::u8path(path), ec);
    if (!ec)
        identity = canonical.generic_u8string();
    return file_kind::regular;
#else
    struct stat held {};
    if (stat(path.c_str(), &held) != 0)
        return file_kind::missing;
    if (!S_ISREG(held.st_mode))
        return S_ISDIR(held.st_mode) ? file_kind::folder : file_kind::stream;
    identity = std::to_string(held.st_dev) + ":" + std::to_string(held.st_ino);
    return file_kind::regular;
#endif
}

file_kind kind_of(const std::string &path)
{
    std::string identity;
    return kind_of(path, identity);
}

std::string file_identity(const std::string &path)
{
    std::string identity;
    kind_of(path, identity);
    return identity;
}

std::string write_if_changed(const std::string &path, const std::string &text)
{
    // Comparing in memory first means that an unchanged text creates no temporary file at all.
    if (holds(path, text))
        return "";
    return write_output(path, "wb", text_filler(text), when::changed);
}

std::string write_always(const std::string &path, const std::string &text)
{
    return write_output(path, "wb", text_filler(text), when::always);
}

// `fill` runs even when the output turns out to be unchanged, since its bytes are known only once
// they are written.
std::string write_stream_if_changed(const std::string &path, const char *mode, const stream_filler &fill)
{
    return write_output(path, mode, fill, when::changed);
}

std::string outputs_fault(const std::vector<named_file> &outputs, const std::vector<named_file> &inputs)
{
    // A file that is not there yet (a text that the build makes later) is
    // known by its spelling alone.
    const auto key_of = [](const std::string &path, const std::string &identity) {
        // The prefix keeps spellings apart from identities, which on POSIX look like 2049:77.
        return identity.empty() ? "name " + one_spelling(path) : identity;
    };
    std::map<std::string, const named_file *> read;
    // An identity the caller already holds is used before a new look at the file. Inputs may
    // repeat: emplace keeps the first, and that is the one a message names.
    for (const named_file &input : inputs)
        read.emplace(key_of(input.path, input.identity.empty() ? file_identity(input.path) : input.identity), &input);
    std::map<std::string, const named_file *> written;
    for (const named_file &output : outputs) {
        std::string identity;
        const file_kind kind = kind_of(output.path, identity);
        const std::string key = key_of(output.path, identity);
        const auto input = read.find(key);
        if (input != read.end())
            return output.role + " " + output.path + " is " + input->second->role + " " + input->second->path +
                   ", which it would overwrite";
        // Several outputs may go to one stream, such as /dev/null, as nothing there is replaced.
        // The check against the inputs comes first, so a stream that is also read is still
        // refused.
        if (kind == file_kind::stream)
            continue;
        // emplace leaves an existing entry in place and hands it back, so the message can name the
        // earlier output beside this one.
        const auto twin = written.emplace(key, &output);
        if (!twin.second)
            return twin.first->second->role + " " + twin.first->second->path + " and " + output.role + " " +
                   output.path + " are the same file";
    }
    return "";
}
