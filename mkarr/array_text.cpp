#include "array_text.h"

#include "frame.h"

#include <array>
#include <cstring>

namespace {

constexpr int items_per_line = 8;
constexpr char line_start[] = "\n    ";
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

constexpr std::size_t input_block_size = 1 << 15;
// Worst case per byte: a comma, a line start and the item; then room for
// the padding of the last slot.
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

// The fixed text, made once.
char *line_block()
{
    static char text[lines_per_block * line_text_size];
    static bool made = false;
    if (!made) {
        char *p = text;
        for (std::size_t k = 0; k < lines_per_block; k++) {
            unsigned column = 0;
            bool need_comma = true;
            for (int i = 0; i < items_per_line; i++)
                p = put_item(p, 0, column, need_comma);
        }
        made = true;
    }
    return text;
}

// Puts the digits of a whole block of input into the fixed text.
void put_digits(char *text, const unsigned char *input)
{
    for (std::size_t k = 0; k < lines_per_block; k++) {
        char *line = text + k * line_text_size + first_digit;
        const unsigned char *bytes = input + k * items_per_line;
        for (int i = 0; i < items_per_line; i++)
            std::memcpy(line + i * (item_size + 1), items[bytes[i]].data() + 2, 2);
    }
}

} // namespace

void write_array(std::FILE *in, std::FILE *out, std::string &name)
{
    strip_extension(name);
    std::fputs("static char ", out);
    std::fwrite(name.data(), 1, name.size(), out);
    std::fputs("[] = {", out);

    static unsigned char input[input_block_size];
    static char text[text_block_size];
    unsigned column = 0;
    bool need_comma = false;
    std::size_t got;
    while ((got = std::fread(input, 1, sizeof input, in)) == sizeof input) {
        char *lines = line_block();
        put_digits(lines, input);
        std::size_t skip = need_comma ? 0 : 1;
        std::fwrite(lines + skip, 1, lines_per_block * line_text_size - skip, out);
        need_comma = true;
    }
    // The rest, cut short by the read that failed.
    char *end = put_block(text, input, got, column, need_comma);
    std::fwrite(text, 1, static_cast<std::size_t>(end - text), out);

    std::fputs("\n};\n\n", out);
}
