#include "load_file.h"

namespace {

// Room for the largest count a data, fill or skip record can carry.
constexpr std::size_t block_size = 0xFFFF;

// Not const, so that it takes no room in the program file.
unsigned char zeros[block_size];

void skip_bytes(std::FILE *in, std::uint16_t count)
{
    unsigned char block[block_size];
    read_block(in, block, count);
}

void write_zeros(std::FILE *out, std::uint16_t count)
{
    std::fwrite(zeros, 1, count, out);
}

void report_bad_record(unsigned code)
{
    std::fputs(" -- bad record format on input file", stdout);
    std::printf(" value is %u\n", code);
}

} // namespace

void copy_bytes(std::FILE *in, std::FILE *out, std::uint16_t count)
{
    unsigned char block[block_size];
    read_block(in, block, count);
    std::fwrite(block, 1, count, out);
}

void convert_records(std::FILE *in, std::FILE *out, std::string &)
{
    read_byte(in); // the two header bytes mean nothing to the image
    read_byte(in);
    for (;;) {
        std::uint8_t code = read_byte(in);
        switch (code) {
        case 5: // end
            return;
        case 7: // skip, byte-counted
            read_long(in);
            skip_bytes(in, read_byte(in));
            break;
        case 10: // data
            read_word(in);
            copy_bytes(in, out, read_word(in));
            break;
        case 15: // fill: only the low half of the count counts
            read_word(in);
            write_zeros(out, static_cast<std::uint16_t>(read_long(in)));
            break;
        case 22:
        case 23:
        case 24: // value
            read_long(in);
            break;
        case 25: // skip, word-counted
            read_word(in);
            read_long(in);
            skip_bytes(in, read_word(in));
            break;
        default:
            report_bad_record(code);
            return;
        }
    }
}
