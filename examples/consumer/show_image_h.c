/* Writes the embedded image to standard output, byte for byte, through
 * the header: a const array in read-only memory and its size. */
#include <stdio.h>

#include "mkbin/prog.h"

int main(void)
{
    return fwrite(prog, 1, prog_size, stdout) == prog_size ? 0 : 1;
}
