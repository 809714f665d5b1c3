#include "load_file.h"

namespace {

std::uint8_t failed_read()
{
    std::fputs(" -- error reading input file: ", stdout);
    return 0xFF;
}

} // namespace

std::uint8_t read_byte(std::FILE *in)
{
    int c = std::getc(in);
    return c == EOF ? failed_read() : static_cast<std::uint8_t>(c);
}

std::uint16_t read_word(std::FILE *in)
{
    unsigned low = read_byte(in);
    unsigned high = read_byte(in);
    return static_cast<std::uint16_t>(low | high << 8);
}

std::uint32_t read_long(std::FILE *in)
{
    std::uint32_t value = read_byte(in);
    value |= std::uint32_t{read_byte(in)} << 8;
    value |= std::uint32_t{read_byte(in)} << 16;
    value |= std::uint32_t{read_byte(in)} << 24;
    return value;
}

void read_block(std::FILE *in, unsigned char *block, std::size_t count)
{
    std::size_t got = std::fread(block, 1, count, in);
    if (got == count)
        return;
    // fread stopped at the first read that failed, which is the read that
    // getc would have met there; the rest goes byte by byte, since a host
    // read may succeed again.
    block[got] = failed_read();
    for (std::size_t i = got + 1; i < count; i++)
        block[i] = read_byte(in);
}
