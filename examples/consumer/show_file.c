/* Writes the embedded file to standard output, byte for byte. */
#include <stdio.h>

#include "mkbin/blob.ARR"

int main(void)
{
    return fwrite(blob, 1, sizeof blob, stdout) == sizeof blob ? 0 : 1;
}
