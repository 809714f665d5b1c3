#include "load_file.h"

#include <algorithm>
#include <cstring>

namespace {

// Room for the largest count a data, fill or skip record can carry.
constexpr std::size_t block_size = 0xFFFF;

// The image goes out to the host in whole blocks, gathered here.
constexpr std::size_t image_block_size = 1 << 17;
unsigned char image_block[image_block_size];
std::size_t image_used = 0;

void flush_image(std::FILE *out)
{
    std::fwrite(image_block, 1, image_used, out);
    image_used = 0;
}

// Runs of at most 0xFFFF bytes, so that one always fits an empty block.
void put_bytes(std::FILE *out, const unsigned char *bytes, std::size_t count)
{
    if (count > image_block_size - image_used)
        flush_image(out);
    std::memcpy(image_block + image_used, bytes, count);
    image_used += count;
}

void put_zeros(std::FILE *out, std::size_t count)
{
    if (count > image_block_size - image_used)
        flush_image(out);
    std::memset(image_block + image_used, 0, count);
    image_used += count;
}

// Moves `count` bytes of a data record from the load file to the image, or
// passes over the block of a skip record when `out` is null.
void copy_bytes(std::FILE *in, std::FILE *out, std::uint16_t count)
{
    std::size_t left = count;
    while (left > 0) {
        const unsigned char *bytes;
        std::size_t ahead = std::min(bytes_ahead(in, &bytes), left);
        if (ahead == 0) {
            // A failed read is due, or the stream is not read ahead.
            unsigned char block[block_size];
            read_block(in, block, left);
            if (out != nullptr)
                put_bytes(out, block, left);
            return;
        }
        if (out != nullptr)
            put_bytes(out, bytes, ahead);
        take_ahead(ahead);
        left -= ahead;
    }
}

void skip_bytes(std::FILE *in, std::uint16_t count) { copy_bytes(in, nullptr, count); }

void report_bad_record(unsigned code)
{
    std::fputs(" -- bad record format on input file", stdout);
    std::printf(" value is %u\n", code);
}

unsigned word_at(const unsigned char *p) { return p[0] | p[1] << 8; }

// Longest record head: code, word, value and count of a word-counted skip.
constexpr std::size_t longest_head = 9;

// Data and zero runs up to this size are gathered with one fixed-size copy
// into the image block; the bytes past the run's end are written over next.
constexpr std::size_t small_run = ahead_slack;

// Long runs go through put_bytes and put_zeros (`bytes` null); `q` is where
// the image block is filled to, before and after.
unsigned char *put_run(std::FILE *out, const unsigned char *q, const unsigned char *bytes,
                       std::size_t count)
{
    image_used = static_cast<std::size_t>(q - image_block);
    if (bytes != nullptr)
        put_bytes(out, bytes, count);
    else
        put_zeros(out, count);
    return image_block + image_used;
}

// Writes out the image block filled to `q`; gives its start.
unsigned char *empty_image_block(std::FILE *out, const unsigned char *q)
{
    image_used = static_cast<std::size_t>(q - image_block);
    flush_image(out);
    return image_block;
}

// The records that lie whole among the bytes read ahead, converted where
// they stand. A run of records of one kind stays in its own loop, and
// records of one length in a row are stepped over without waiting for each
// one's count, which is only checked. Gives true when the conversion is
// over.
bool convert_records_ahead(std::FILE *in, std::FILE *out)
{
    const unsigned char *bytes;
    const std::size_t size = bytes_ahead(in, &bytes);
    if (size < longest_head)
        return false;
    const unsigned char *p = bytes;
    const unsigned char *const end = bytes + size;
    const unsigned char *const last = end - longest_head; // a head surely fits
    unsigned char *q = image_block + image_used;
    unsigned char *const room = image_block + image_block_size - small_run;
    bool over = false;
    bool cut = false; // the next record runs on past the bytes read ahead
    while (!over && !cut && p <= last) {
        std::size_t n;
        switch (p[0]) {
        case 5: // end
            over = true;
            p += 1;
            break;
        case 7: // skip, byte-counted
            do {
                n = 6 + std::size_t{p[5]};
                cut = n > static_cast<std::size_t>(end - p);
                if (cut)
                    break;
                do
                    p += n;
                while (p <= last && p[0] == 7 && 6 + std::size_t{p[5]} == n &&
                       n <= static_cast<std::size_t>(end - p));
            } while (p <= last && p[0] == 7);
            break;
        case 10: // data
            do {
                n = word_at(p + 3);
                cut = 5 + n > static_cast<std::size_t>(end - p);
                if (cut)
                    break;
                if (n > small_run) {
                    q = put_run(out, q, p + 5, n);
                    p += 5 + n;
                    continue;
                }
                do {
                    if (q > room)
                        q = empty_image_block(out, q);
                    std::memcpy(q, p + 5, small_run);
                    q += n;
                    p += 5 + n;
                } while (p <= last && p[0] == 10 && word_at(p + 3) == n &&
                         5 + n <= static_cast<std::size_t>(end - p));
            } while (p <= last && p[0] == 10);
            break;
        case 15: // fill: only the low half of the count counts
            do {
                n = word_at(p + 3);
                if (n <= small_run && q <= room) {
                    std::memset(q, 0, small_run);
                    q += n;
                } else {
                    q = put_run(out, q, nullptr, n);
                }
                p += 7;
            } while (p <= last && p[0] == 15);
            break;
        case 22:
        case 23:
        case 24: // value
            do
                p += 5;
            while (p <= last && p[0] - 22u < 3u);
            break;
        case 25: // skip, word-counted
            do {
                n = 9 + std::size_t{word_at(p + 7)};
                cut = n > static_cast<std::size_t>(end - p);
                if (cut)
                    break;
                do
                    p += n;
                while (p <= last && p[0] == 25 && 9 + std::size_t{word_at(p + 7)} == n &&
                       n <= static_cast<std::size_t>(end - p));
            } while (p <= last && p[0] == 25);
            break;
        default:
            report_bad_record(p[0]);
            over = true;
            p += 1;
            break;
        }
    }
    image_used = static_cast<std::size_t>(q - image_block);
    take_ahead(static_cast<std::size_t>(p - bytes));
    return over;
}

// One record, byte by byte through read_byte. Gives true when the
// conversion is over.
bool convert_record(std::FILE *in, std::FILE *out)
{
    std::uint8_t code = read_byte(in);
    switch (code) {
    case 5: // end
        return true;
    case 7: // skip, byte-counted
        read_long(in);
        skip_bytes(in, read_byte(in));
        return false;
    case 10: // data
        read_word(in);
        copy_bytes(in, out, read_word(in));
        return false;
    case 15: // fill: only the low half of the count counts
        read_word(in);
        put_zeros(out, static_cast<std::uint16_t>(read_long(in)));
        return false;
    case 22:
    case 23:
    case 24: // value
        read_long(in);
        return false;
    case 25: // skip, word-counted
        read_word(in);
        read_long(in);
        skip_bytes(in, read_word(in));
        return false;
    default:
        report_bad_record(code);
        return true;
    }
}

} // namespace

void convert_records(std::FILE *in, std::FILE *out, std::string &)
{
    start_reading(in);
    read_byte(in); // the two header bytes mean nothing to the image
    read_byte(in);
    bool over = false;
    while (!over) {
        over = convert_records_ahead(in, out);
        if (!over)
            over = convert_record(in, out);
    }
    flush_image(out);
    stop_reading(in);
}
