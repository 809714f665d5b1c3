// The least work any program must do for a job: read the whole input and
// write N bytes, both in 128 KiB blocks through plain read and write calls.
//   floor INPUT N OUTPUT
#include <cstdio>
#include <cstdlib>

#include <fcntl.h>
#include <unistd.h>

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: floor INPUT N OUTPUT\n");
        return 2;
    }
    static char block[1 << 17];
    int in = open(argv[1], O_RDONLY);
    int out = open(argv[3], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (in < 0 || out < 0) {
        std::perror("floor");
        return 1;
    }
    ssize_t got;
    while ((got = read(in, block, sizeof block)) > 0) {
    }
    unsigned long long left = std::strtoull(argv[2], nullptr, 10);
    while (left > 0) {
        std::size_t n = left < sizeof block ? left : sizeof block;
        if (write(out, block, n) != static_cast<ssize_t>(n))
            return 1;
        left -= n;
    }
    return got < 0 || close(out) != 0 ? 1 : 0;
}
