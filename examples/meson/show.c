/* Writes the bytes of logo.png, then the image of prog.TLD. */
#include <stdio.h>
#include "mkbin/logo_png.h"
#include "mkbin/prog.h"

int main(void)
{
    return fwrite(logo_png, 1, logo_png_size, stdout) == logo_png_size &&
                   fwrite(prog, 1, prog_size, stdout) == prog_size ? 0 : 1;
}
