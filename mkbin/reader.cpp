#include "load_file.h"

namespace {

// The stream library keeps its end-of-file state, and a stream in that state
// never asks the host again. ungetc is the one standard call that clears it
// while keeping a host read error on record for the frame; the byte it
// pushes back is taken at once.
void forget_end_of_file(std::FILE *in)
{
    if (std::feof(in) && std::ungetc(0, in) != EOF)
        std::getc(in);
}

std::uint8_t failed_read(std::FILE *in)
{
    forget_end_of_file(in);
    std::fputs(" -- error reading input file: ", stdout);
    return 0xFF;
}

} // namespace

std::uint8_t read_byte(std::FILE *in)
{
    int c = std::getc(in);
    return c == EOF ? failed_read(in) : static_cast<std::uint8_t>(c);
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
    // fread stops at the first read that fails, which is the read getc
    // would have met there; the rest is asked for again.
    std::size_t done = 0;
    while (done < count) {
        done += std::fread(block + done, 1, count - done, in);
        if (done < count)
            block[done++] = failed_read(in);
    }
}
