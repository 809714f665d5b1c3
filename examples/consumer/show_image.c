/* Writes the embedded image to standard output, byte for byte. */
#include <stdio.h>

#include "mkbin/prog.ARR"

int main(void)
{
    return fwrite(prog, 1, sizeof prog, stdout) == sizeof prog ? 0 : 1;
}
