#include "array_text.h"

#include "frame.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

namespace {

constexpr int items_per_line = 8;
constexpr char line_start[] = "\n    ";
constexpr char closing[] = "\n};\n\n";
constexpr std::size_t closing_size = sizeof closing - 1;
constexpr std::size_t line_start_size = sizeof line_start - 1;
constexpr std::size_t item_size = 4; // "0x%02x"

// "0x%02x," of every byte value, so that no item goes through printf.
using item_table = std::array<std::array<char, item_size + 1>, 256>;

constexpr item_table make_item_table()
{
    constexpr char digits[] = "0123456789abcdef";
    item_table table{};
    for (int b = 0; b < 256; b++) {
        table[b][0] = '0';
        table[b][1] = 'x';
        table[b][2] = digits[b >> 4];
        table[b][3] = digits[b & 15];
        table[b][4] = ',';
    }
    return table;
}

constexpr item_table items = make_item_table();

// The text of whole lines of items, ",\n    0x__,0x__,...,0x__", made once
// with its digits left to fill: every line of a run has this shape, and
// the last one, with fewer items, is the start of it. The first line of
// the array has no comma.
constexpr std::size_t line_text_size =
    1 + line_start_size + items_per_line * (item_size + 1) - 1;
constexpr std::size_t lines_per_block = input_block_size / items_per_line;
constexpr std::size_t first_digit_offset = 1 + line_start_size + 2;

// The buffers of one run: a block of input and the text of its lines,
// with room behind them for the closing, which goes out with the last.
// Lines are made as they are first needed, so that a small input costs
// few pages.
struct array_buffers {
    std::size_t lines_made = 0;
    unsigned char input[input_block_size];
    char lines[lines_per_block * line_text_size + closing_size];
};

void make_lines(array_buffers &buffers, std::size_t lines)
{
    for (std::size_t k = buffers.lines_made; k < lines; k++) {
        char *line = buffers.lines + k * line_text_size;
        line[0] = ',';
        std::memcpy(line + 1, line_start, line_start_size);
        for (int i = 0; i < items_per_line; i++)
            std::memcpy(line + 1 + line_start_size + i * (item_size + 1), items[0].data(),
                        i + 1 < items_per_line ? item_size + 1 : item_size);
    }
    buffers.lines_made = std::max(buffers.lines_made, lines);
}

// Puts the digits of the first `lines` lines of input into the text.
// A line's eight bytes are read in one piece, the first in the low bits.
void put_digits(char *text, const unsigned char *input, std::size_t lines)
{
    for (std::size_t k = 0; k < lines; k++) {
        char *line = text + k * line_text_size + first_digit_offset;
        const unsigned char *b = input + k * items_per_line;
        const std::uint64_t eight =
            b[0] | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
            std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
            std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
        for (int i = 0; i < items_per_line; i++)
            std::memcpy(line + i * (item_size + 1), items[eight >> 8 * i & 0xFF].data() + 2, 2);
    }
}

// The length of the text of `count` items from the start of a line: whole
// lines, then the start of one for the items left.
std::size_t text_size(std::size_t count)
{
    const std::size_t rest = count % items_per_line;
    return count / items_per_line * line_text_size +
           (rest == 0 ? 0 : 1 + line_start_size + rest * (item_size + 1) - 1);
}

} // namespace

void write_array(std::FILE *in, std::FILE *out, std::string &name)
{
    strip_extension(name);
    const std::string head = "static char " + name + "[] = {";
    put_output(out, head.data(), head.size());

    array_buffers buffers;
    bool first = true;
    std::size_t got;
    do {
        got = std::fread(buffers.input, 1, input_block_size, in);
        if (std::ferror(out))
            continue; // nothing more goes out, but the input is read to its end
        // A last line of fewer items reads eight bytes all the same.
        const std::size_t lines = (got + items_per_line - 1) / items_per_line;
        std::memset(buffers.input + got, 0, lines * items_per_line - got);
        make_lines(buffers, lines);
        put_digits(buffers.lines, buffers.input, lines);
        std::size_t size = text_size(got);
        if (got < input_block_size) { // the last text: no lines follow
            std::memcpy(buffers.lines + size, closing, closing_size);
            size += closing_size;
        }
        const std::size_t skip = first && got > 0 ? 1 : 0; // the first item has no comma
        put_output(out, buffers.lines + skip, size - skip);
        first = false;
    } while (got == input_block_size);
}
