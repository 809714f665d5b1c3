#include "array_text.h"

#include "frame.h"

#include <cstring>

namespace {

constexpr int items_per_line = 8;
constexpr char line_start[] = "\n    ";
constexpr std::size_t line_start_size = sizeof line_start - 1;
constexpr std::size_t item_size = 4; // "0x%02x"

// "0x%02x" of every byte value, so that no item goes through printf.
struct ItemTable {
    char text[256][item_size];
};

constexpr ItemTable make_item_table()
{
    constexpr char digits[] = "0123456789abcdef";
    ItemTable table{};
    for (int b = 0; b < 256; b++) {
        table.text[b][0] = '0';
        table.text[b][1] = 'x';
        table.text[b][2] = digits[b >> 4];
        table.text[b][3] = digits[b & 15];
    }
    return table;
}

constexpr ItemTable items = make_item_table();

constexpr std::size_t input_block_size = 1 << 13;
// Worst case per byte: a comma, a line start and the item.
constexpr std::size_t text_block_size =
    input_block_size * (1 + line_start_size + item_size);

} // namespace

void write_array(std::FILE *in, std::FILE *out, std::string &name)
{
    strip_extension(name);
    std::fputs("static char ", out);
    std::fwrite(name.data(), 1, name.size(), out);
    std::fputs("[] = {", out);

    unsigned column = 0;
    bool need_comma = false;
    unsigned char input[input_block_size];
    char text[text_block_size];
    std::size_t got;
    do {
        got = std::fread(input, 1, sizeof input, in);
        char *p = text;
        for (std::size_t i = 0; i < got; i++) {
            if (need_comma)
                *p++ = ',';
            need_comma = true;
            if (column == 0) {
                std::memcpy(p, line_start, line_start_size);
                p += line_start_size;
            }
            std::memcpy(p, items.text[input[i]], item_size);
            p += item_size;
            column = (column + 1) % items_per_line;
        }
        std::fwrite(text, 1, static_cast<std::size_t>(p - text), out);
    } while (got == sizeof input);

    std::fputs("\n};\n\n", out);
}
