#include "load_file.h"

#include <algorithm>
#include <cstring>

// The byte-at-a-time decoder ---------------------------------------------

namespace {

std::uint32_t read_count(load_reader &reader, unsigned width)
{
    switch (width) {
    case 1:
        return read_byte(reader);
    case 2:
        return read_word(reader);
    case 4:
        return read_long(reader);
    default:
        return 0;
    }
}

// The next piece of at most `count` bytes of the load file, taken: in
// place where they were read ahead, else read into `block`.
std::size_t take_input_piece(load_reader &reader, std::size_t count, unsigned char *block,
                       const unsigned char **bytes)
{
    std::size_t ahead = std::min(bytes_ahead(reader, bytes), count);
    if (ahead > 0) {
        take_ahead(reader, ahead);
        return ahead;
    }
    // A failed read is due, or the stream is not read ahead.
    read_block(reader, block, count);
    *bytes = block;
    return count;
}

void copy_bytes(load_reader &reader, image_writer &image, std::uint16_t count)
{
    unsigned char block[largest_count];
    for (std::size_t left = count; left > 0;) {
        const unsigned char *bytes;
        std::size_t piece = take_input_piece(reader, left, block, &bytes);
        put_bytes(image, bytes, piece);
        left -= piece;
    }
}

void skip_bytes(load_reader &reader, std::uint16_t count)
{
    unsigned char block[largest_count];
    for (std::size_t left = count; left > 0;) {
        const unsigned char *bytes;
        left -= take_input_piece(reader, left, block, &bytes);
    }
}

// One record, through read_byte. Gives true when the conversion is over.
bool convert_record(load_reader &reader, image_writer &image)
{
    const std::uint8_t code = read_byte(reader);
    const record_kind kind = kind_numbered(kinds_of_codes[code]);
    if (kind.effect == record_effect::end)
        return true;
    if (kind.effect == record_effect::bad_record) {
        report_bad_record(code);
        return true;
    }
    for (unsigned i = 1; i + kind.count_width < kind.head_size; i++) // fields that mean nothing
        read_byte(reader);
    const std::uint32_t mask = count_mask(record_rules[code]);
    const std::uint32_t count = read_count(reader, kind.count_width) & mask;
    switch (kind.effect) {
    case record_effect::bytes:
        copy_bytes(reader, image, static_cast<std::uint16_t>(count));
        break;
    case record_effect::zeros:
        put_zeros(image, count);
        break;
    default:
        skip_bytes(reader, static_cast<std::uint16_t>(count));
        break;
    }
    return false;
}

} // namespace

void convert_records(std::FILE *in, std::FILE *out, std::string &)
{
    load_reader reader;
    image_writer image;
    kind_guess guess;
    start_reading(reader, in);
    start_image(image, out);
    read_byte(reader); // the two header bytes mean nothing to the image
    read_byte(reader);
    bool over = false;
    while (!over) {
        over = convert_records_ahead(reader, image, guess);
        if (!over)
            over = convert_record(reader, image);
    }
    flush_image(image);
    stop_reading(reader);
}
