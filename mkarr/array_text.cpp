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
constexpr std::size_t slot_size = 8; // an item and its comma, padded

// "0x%02x," of every byte value, so that no item goes through printf and
// each is one fixed-size copy.
using item_table = std::array<std::array<char, slot_size>, 256>;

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

// What goes before an item: the comma after the one before it, then the
// line start when the item opens a line.
char *put_separator(char *p, unsigned column, bool &need_comma)
{
    if (need_comma)
        *p++ = ',';
    need_comma = true;
    if (column == 0) {
        std::memcpy(p, line_start, line_start_size);
        p += line_start_size;
    }
    return p;
}

char *put_item(char *p, unsigned char byte, unsigned &column,
               bool &need_comma)
{
    p = put_separator(p, column, need_comma);
    std::memcpy(p, items[byte].data(), item_size);
    column = (column + 1) % items_per_line;
    return p + item_size;
}

// A whole line of items at once; the same text as eight put_item calls
// from column 0, but each item's comma comes from the table.
char *put_line(char *p, const unsigned char *bytes, bool &need_comma)
{
    p = put_separator(p, 0, need_comma);
    for (int k = 0; k < items_per_line; k++) {
        std::memcpy(p, items[bytes[k]].data(), slot_size);
        p += item_size + 1;
    }
    return p - 1; // the last comma belongs to the next item, if any
}

// Worst case per byte: a comma, a line start and the item; then room for
// the padding of the last slot, or the closing.
constexpr std::size_t text_block_size =
    input_block_size * (1 + line_start_size + item_size) + slot_size;

// Text of one block of input, from `p` on; gives the end of the text.
char *put_block(char *p, const unsigned char *input, std::size_t size,
                unsigned &column, bool &need_comma)
{
    std::size_t i = 0;
    while (i < size) {
        if (column == 0 && size - i >= items_per_line) {
            p = put_line(p, input + i, need_comma);
            i += items_per_line;
        } else {
            p = put_item(p, input[i++], column, need_comma);
        }
    }
    return p;
}

// Whole blocks of input, the usual case, are formatted into a fixed text of
// whole lines, each ",\n    0x__,0x__,...,0x__", whose hex digits alone
// change from block to block; the first line of the array has no comma.
constexpr std::size_t line_text_size =
    1 + line_start_size + items_per_line * (item_size + 1) - 1;
constexpr std::size_t lines_per_block = input_block_size / items_per_line;
constexpr std::size_t first_digit = 1 + line_start_size + 2;

// The buffers of one run: a block of input, the text of a short one, and
// the fixed text of whole lines, made when the first whole block comes.
struct array_buffers {
    bool lines_made = false;
    unsigned char input[input_block_size];
    char text[text_block_size];
    char lines[lines_per_block * line_text_size];
};

void make_lines(char *text)
{
    char *p = text;
    for (std::size_t k = 0; k < lines_per_block; k++) {
        unsigned column = 0;
        bool need_comma = true;
        for (int i = 0; i < items_per_line; i++)
            p = put_item(p, 0, column, need_comma);
    }
}

// Puts the digits of a whole block of input into the fixed text.
// A line's eight bytes are read in one piece, the first in the low bits.
void put_digits(char *text, const unsigned char *input)
{
    for (std::size_t k = 0; k < lines_per_block; k++) {
        char *line = text + k * line_text_size + first_digit;
        const unsigned char *b = input + k * items_per_line;
        const std::uint64_t eight =
            b[0] | std::uint64_t{b[1]} << 8 | std::uint64_t{b[2]} << 16 |
            std::uint64_t{b[3]} << 24 | std::uint64_t{b[4]} << 32 | std::uint64_t{b[5]} << 40 |
            std::uint64_t{b[6]} << 48 | std::uint64_t{b[7]} << 56;
        for (int i = 0; i < items_per_line; i++)
            std::memcpy(line + i * (item_size + 1), items[eight >> 8 * i & 0xFF].data() + 2, 2);
    }
}

} // namespace

void write_array(std::FILE *in, std::FILE *out, std::string &name)
{
    strip_extension(name);
    const std::string head = "static char " + name + "[] = {";
    put_output(out, head.data(), head.size());

    array_buffers buffers;
    bool need_comma = false;
    std::size_t got;
    while ((got = std::fread(buffers.input, 1, input_block_size, in)) == input_block_size) {
        if (std::ferror(out))
            continue; // nothing more goes out, but the input is read to its end
        if (!buffers.lines_made) {
            make_lines(buffers.lines);
            buffers.lines_made = true;
        }
        put_digits(buffers.lines, buffers.input);
        std::size_t skip = need_comma ? 0 : 1;
        put_output(out, buffers.lines + skip, sizeof buffers.lines - skip);
        need_comma = true;
    }
    // The rest, cut short by the read that failed, and the closing.
    unsigned column = 0;
    char *end = put_block(buffers.text, buffers.input, got, column, need_comma);
    end = std::copy_n(closing, closing_size, end);
    put_output(out, buffers.text, static_cast<std::size_t>(end - buffers.text));
}
