// What the fuzz targets share: streams over the fuzzer's bytes, and
// standard output caught in a file so that messages can be compared.
#ifndef MKBIN_FUZZ_FUZZ_SUPPORT_H
#define MKBIN_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

// A read stream over `size` bytes; fmemopen refuses an empty buffer.
inline std::FILE *input_stream(const std::uint8_t *data, std::size_t size)
{
    if (size == 0)
        return std::fopen("/dev/null", "rb");
    return fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
}

// Everything written to `stream` since it was opened, the stream closed.
inline std::string take_written(std::FILE *stream, char *&buffer,
                                std::size_t &size)
{
    std::fclose(stream);
    std::string bytes(buffer, size);
    std::free(buffer);
    return bytes;
}

// Standard output goes to a temporary file for the whole run; each call
// gives what was written since the last one.
inline std::string take_stdout()
{
    static std::FILE *sink = [] {
        std::FILE *file = std::tmpfile();
        if (file == nullptr || dup2(fileno(file), 1) < 0)
            std::abort();
        return file;
    }();
    std::fflush(stdout);
    std::string bytes;
    std::rewind(sink);
    char block[1 << 16];
    std::size_t got;
    while ((got = std::fread(block, 1, sizeof block, sink)) > 0)
        bytes.append(block, got);
    if (ftruncate(fileno(sink), 0) != 0)
        std::abort();
    std::rewind(stdout);
    std::rewind(sink);
    return bytes;
}

#endif
