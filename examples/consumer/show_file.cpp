// Writes the embedded file to standard output, byte for byte, from C++.
#include <cstdio>

#include "mkbin/blob.h"

static_assert(blob_size > 0, "an empty file has no bytes to show");

int main()
{
    return std::fwrite(blob, 1, blob_size, stdout) == blob_size ? 0 : 1;
}
