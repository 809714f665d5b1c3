// Makes the benchmark's inputs:
//   make_inputs image SIZE OUT        SIZE random bytes (the image)
//   make_inputs data IMAGE OUT        a load file of full data records of IMAGE
//   make_inputs fill SIZE OUT         a load file of fill records for SIZE zeros
//   make_inputs ihex IMAGE OUT        IMAGE as Intel HEX, for objcopy
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void put_word(std::FILE *out, unsigned value)
{
    std::fputc(value & 0xFF, out);
    std::fputc(value >> 8 & 0xFF, out);
}

int make_image(unsigned long long size, std::FILE *out)
{
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    std::vector<unsigned char> block(1 << 16);
    while (size > 0) {
        std::size_t n = size < block.size() ? size : block.size();
        for (std::size_t i = 0; i < n; i++) {
            state ^= state << 13;
            state ^= state >> 7;
            state ^= state << 17;
            block[i] = static_cast<unsigned char>(state >> 24);
        }
        std::fwrite(block.data(), 1, n, out);
        size -= n;
    }
    return 0;
}

int make_data(std::FILE *image, std::FILE *out)
{
    std::vector<unsigned char> block(0xFFFF);
    put_word(out, 0);
    std::size_t n;
    while ((n = std::fread(block.data(), 1, block.size(), image)) > 0) {
        std::fputc(10, out);
        put_word(out, 0);
        put_word(out, static_cast<unsigned>(n));
        std::fwrite(block.data(), 1, n, out);
    }
    std::fputc(5, out);
    return 0;
}

int make_fill(unsigned long long size, std::FILE *out)
{
    put_word(out, 0);
    while (size > 0) {
        unsigned n = size < 0xFFFF ? static_cast<unsigned>(size) : 0xFFFF;
        std::fputc(15, out);
        put_word(out, 0);
        put_word(out, n);
        put_word(out, 0);
        size -= n;
    }
    std::fputc(5, out);
    return 0;
}

void put_ihex_record(std::FILE *out, unsigned type, unsigned address,
                     const unsigned char *data, unsigned count)
{
    unsigned sum = count + (address >> 8) + (address & 0xFF) + type;
    std::fprintf(out, ":%02X%04X%02X", count, address & 0xFFFF, type);
    for (unsigned i = 0; i < count; i++) {
        std::fprintf(out, "%02X", data[i]);
        sum += data[i];
    }
    std::fprintf(out, "%02X\n", (0x100 - (sum & 0xFF)) & 0xFF);
}

int make_ihex(std::FILE *image, std::FILE *out)
{
    unsigned char line[32];
    unsigned long long address = 0;
    std::size_t n;
    while ((n = std::fread(line, 1, sizeof line, image)) > 0) {
        if ((address & 0xFFFF) == 0) {
            unsigned char upper[2] = {
                static_cast<unsigned char>(address >> 24),
                static_cast<unsigned char>(address >> 16)};
            put_ihex_record(out, 4, 0, upper, 2);
        }
        put_ihex_record(out, 0, static_cast<unsigned>(address & 0xFFFF), line,
                        static_cast<unsigned>(n));
        address += n;
    }
    put_ihex_record(out, 1, 0, nullptr, 0);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_inputs image|data|fill|ihex ARG OUT\n");
        return 2;
    }
    std::FILE *out = std::fopen(argv[3], "wb");
    if (out == nullptr) {
        std::perror(argv[3]);
        return 1;
    }
    int status = 2;
    if (std::strcmp(argv[1], "image") == 0) {
        status = make_image(std::strtoull(argv[2], nullptr, 10), out);
    } else if (std::strcmp(argv[1], "fill") == 0) {
        status = make_fill(std::strtoull(argv[2], nullptr, 10), out);
    } else {
        std::FILE *image = std::fopen(argv[2], "rb");
        if (image == nullptr) {
            std::perror(argv[2]);
            return 1;
        }
        if (std::strcmp(argv[1], "data") == 0)
            status = make_data(image, out);
        else if (std::strcmp(argv[1], "ihex") == 0)
            status = make_ihex(image, out);
        std::fclose(image);
    }
    if (std::fclose(out) != 0)
        status = 1;
    return status;
}
