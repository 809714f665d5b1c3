/* Writes the image of prog.TLD, embedded as the array prog. */
#include <stdio.h>
#include "mkbin/prog.h"

int main(void)
{
    return fwrite(prog, 1, prog_size, stdout) == prog_size ? 0 : 1;
}
