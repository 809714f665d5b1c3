// What a conversion puts out: the image, gathered in whole blocks, and the
// message of a bad record. Both decoders stand on it.
#ifndef MKBIN_MKBIN_IMAGE_H
#define MKBIN_MKBIN_IMAGE_H

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>

#include "blocks.h"

// The image goes to the host in whole blocks of this size.
constexpr std::size_t image_block_size = 1 << 17;

// The part of the image gathered and not yet written out.
struct image_writer {
    std::FILE *out = nullptr;
    std::size_t used = 0;
    slack_block<image_block_size> block; // written past `used` by short runs
};

void start_image(image_writer &writer, std::FILE *out);
void flush_image(image_writer &writer);

// Counts a piece just put, and writes out the block once it is full.
inline void count_put(image_writer &writer, std::size_t piece)
{
    writer.used += piece;
    if (writer.used == image_block_size)
        flush_image(writer);
}

// How many of `count` more bytes fit before the block is full.
inline std::size_t room_for(const image_writer &writer, std::size_t count)
{
    return std::min(count, image_block_size - writer.used);
}

// Inline, since the records read ahead put their bytes one record at a time.
inline void put_bytes(image_writer &writer, const unsigned char *bytes, std::size_t count)
{
    while (count > 0) {
        std::size_t piece = room_for(writer, count);
        std::memcpy(writer.block.bytes + writer.used, bytes, piece);
        bytes += piece;
        count -= piece;
        count_put(writer, piece);
    }
}

inline void put_zeros(image_writer &writer, std::size_t count)
{
    while (count > 0) {
        std::size_t piece = room_for(writer, count);
        std::memset(writer.block.bytes + writer.used, 0, piece);
        count -= piece;
        count_put(writer, piece);
    }
}

// Writes what a bad record with the code `code` stops the conversion with.
void report_bad_record(unsigned code);

#endif
