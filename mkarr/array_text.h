// C source text declaring one static char array that holds a file's bytes.
#ifndef MKBIN_MKARR_ARRAY_TEXT_H
#define MKBIN_MKARR_ARRAY_TEXT_H

#include <cstddef>
#include <cstdio>
#include <string>

// The input is read, and its text written, in blocks of this many bytes (a
// multiple of eight). The fuzz target uses small blocks, so that inputs of
// a few blocks are short.
#ifndef MKARR_BLOCK_SIZE
#define MKARR_BLOCK_SIZE (1 << 15)
#endif
constexpr std::size_t input_block_size = MKARR_BLOCK_SIZE;
static_assert(input_block_size % 8 == 0, "blocks hold whole lines of items");

// mkarr's converter. Cuts the extension off `name`, which then names the
// array, and writes the declaration of every byte `in` delivers, eight
// items to a line. The first byte that can't be read ends the items.
void write_array(std::FILE *in, std::FILE *out, std::string &name);

#endif
