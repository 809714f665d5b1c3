// C source text declaring one static char array that holds a file's bytes.
#ifndef MKBIN_MKARR_ARRAY_TEXT_H
#define MKBIN_MKARR_ARRAY_TEXT_H

#include <cstdio>
#include <string>

// mkarr's converter. Cuts the extension off `name`, which then names the
// array, and writes the declaration of every byte `in` delivers, eight
// items to a line. The first byte that can't be read ends the items.
void write_array(std::FILE *in, std::FILE *out, std::string &name);

#endif
