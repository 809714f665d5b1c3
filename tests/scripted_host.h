// A host whose reads go wrong at chosen points and then succeed again, as
// a terminal or a growing file gives them, and a read stream over it.
// Shared by the tests and the fuzz targets, so both script hosts alike.
#ifndef MKBIN_TESTS_SCRIPTED_HOST_H
#define MKBIN_TESTS_SCRIPTED_HOST_H

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <sys/types.h>

// One host read that goes wrong once reading reaches offset `at`: it
// delivers nothing (as at the end of a file) or fails (a read error).
struct ReadFault {
    enum Kind { nothing, error };
    std::size_t at;
    Kind kind;
};

struct ScriptedHost {
    std::string bytes;
    std::vector<ReadFault> faults; // in order of offset
    std::size_t position = 0;
    std::size_t next_fault = 0;
};

inline ScriptedHost make_scripted_host(const std::string &bytes,
                                       std::vector<ReadFault> faults)
{
    std::stable_sort(faults.begin(), faults.end(),
                     [](const ReadFault &a, const ReadFault &b) { return a.at < b.at; });
    return ScriptedHost{bytes, faults, 0, 0};
}

// One host read of at most `size` bytes: the bytes up to the next fault,
// or that fault itself once reading has reached it (0, or -1 with EIO).
inline ssize_t scripted_read(ScriptedHost &host, char *buffer, std::size_t size)
{
    std::size_t end = host.bytes.size();
    if (host.next_fault < host.faults.size()) {
        const ReadFault &fault = host.faults[host.next_fault];
        if (fault.at <= host.position) {
            host.next_fault++;
            if (fault.kind == ReadFault::nothing)
                return 0;
            errno = EIO;
            return -1;
        }
        end = std::min(end, fault.at);
    }
    std::size_t count = std::min(size, end - std::min(end, host.position));
    std::memcpy(buffer, host.bytes.data() + host.position, count);
    host.position += count;
    return static_cast<ssize_t>(count);
}

namespace scripted_host_detail {

inline ssize_t read(void *cookie, char *buffer, std::size_t size)
{
    return scripted_read(*static_cast<ScriptedHost *>(cookie), buffer, size);
}

inline int seek(void *cookie, off64_t *offset, int whence)
{
    ScriptedHost &host = *static_cast<ScriptedHost *>(cookie);
    off64_t base = whence == SEEK_SET   ? 0
                   : whence == SEEK_CUR ? static_cast<off64_t>(host.position)
                                        : static_cast<off64_t>(host.bytes.size());
    if (base + *offset < 0) {
        errno = EINVAL;
        return -1;
    }
    host.position = static_cast<std::size_t>(base + *offset);
    *offset = base + *offset;
    return 0;
}

} // namespace scripted_host_detail

// A read stream over `host`; a seekable one answers seeks as a regular file
// does, the other behaves like a pipe. `close`, when given, is called with
// the host when the stream is closed.
inline std::FILE *open_scripted_host(ScriptedHost *host, bool seekable,
                                     cookie_close_function_t *close = nullptr)
{
    cookie_io_functions_t functions{};
    functions.read = scripted_host_detail::read;
    functions.close = close;
    if (seekable)
        functions.seek = scripted_host_detail::seek;
    return fopencookie(host, "rb", functions);
}

#endif
