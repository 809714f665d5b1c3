// What the fuzz targets share: streams over the fuzzer's bytes, and
// standard output caught in a file so that messages can be compared.
#ifndef MKBIN_FUZZ_FUZZ_SUPPORT_H
#define MKBIN_FUZZ_FUZZ_SUPPORT_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <cerrno>
#include <cstring>

#include <unistd.h>

// A read stream over `size` bytes. fmemopen refuses an empty buffer, so
// an empty input is a pipe whose writer has gone: no file of the machine
// is needed, and another process can't change what it gives.
inline std::FILE *input_stream(const std::uint8_t *data, std::size_t size)
{
    if (size > 0)
        return fmemopen(const_cast<std::uint8_t *>(data), size, "rb");
    int ends[2];
    if (pipe(ends) != 0)
        return nullptr;
    close(ends[1]);
    return fdopen(ends[0], "rb");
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

// Runs `call` with standard output going to memory, and gives what it
// wrote. The C library lets a program set stdout itself.
template <typename Call> std::string capture_stdout(Call call)
{
    // Room for far more messages than any input can make.
    static std::string room(64 << 20, '\0');
    std::fflush(stdout);
    std::FILE *saved = stdout;
    std::FILE *memory = fmemopen(room.data(), room.size(), "w");
    if (memory == nullptr || std::setvbuf(memory, nullptr, _IOFBF, 1 << 16) != 0)
        std::abort();
    stdout = memory;
    call();
    stdout = saved;
    long size = std::ftell(memory);
    std::fclose(memory);
    if (size < 0 || static_cast<std::size_t>(size) >= room.size())
        std::abort();
    return room.substr(0, static_cast<std::size_t>(size));
}

#endif
