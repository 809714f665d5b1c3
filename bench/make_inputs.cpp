// Makes the benchmark's inputs:
//   make_inputs image SIZE OUT        SIZE random bytes (the image)
//   make_inputs data IMAGE OUT        a load file of full data records of IMAGE
//   make_inputs fill SIZE OUT         a load file of fill records for SIZE zeros
//   make_inputs ihex IMAGE OUT        IMAGE as Intel HEX, for objcopy
//   make_inputs records KIND SIZE OUT a load file of about SIZE bytes of one
//                                     kind of record (below), or of all kinds
//
// KIND: data-N (data records of N random bytes), fill-N (fill records of N
// zeros), value, skip7-N and skip25-N (byte- and word-counted skip records
// with blocks of N bytes), mix (all of them, in random order and sizes),
// changing (a kind other than the last one's at every record, each of 1 to
// 16 bytes), value-turn (value records of the codes 22, 23 and 24 in
// turn), cycle (the five kinds in a fixed cycle, each of 1 to 16 bytes),
// realistic (mostly data of 16 to 64 bytes, with some fills, values and
// skips), random32 (a kind at random at every record, data and fill of 1
// to 32 bytes).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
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

std::uint64_t random_state = 0x2545F4914F6CDD1Du;

unsigned random_below(unsigned limit)
{
    random_state ^= random_state << 13;
    random_state ^= random_state >> 7;
    random_state ^= random_state << 17;
    return static_cast<unsigned>((random_state >> 16) % limit);
}

void put_long(std::FILE *out, unsigned long value)
{
    put_word(out, value & 0xFFFF);
    put_word(out, value >> 16 & 0xFFFF);
}

void put_random(std::FILE *out, unsigned count)
{
    for (unsigned i = 0; i < count; i++)
        std::fputc(static_cast<int>(random_below(256)), out);
}

// One record of `kind` with `n` bytes of body or zeros; gives its length.
unsigned long put_record(std::FILE *out, const char *kind, unsigned n)
{
    if (std::strcmp(kind, "data") == 0) {
        std::fputc(10, out);
        put_word(out, 0);
        put_word(out, n);
        put_random(out, n);
        return 5 + n;
    }
    if (std::strcmp(kind, "fill") == 0) {
        std::fputc(15, out);
        put_word(out, 0);
        put_long(out, n);
        return 7;
    }
    if (std::strcmp(kind, "value") == 0) {
        std::fputc(22 + static_cast<int>(random_below(3)), out);
        put_long(out, random_below(1u << 30));
        return 5;
    }
    if (std::strcmp(kind, "skip7") == 0) {
        std::fputc(7, out);
        put_long(out, 0);
        std::fputc(static_cast<int>(n), out);
        put_random(out, n);
        return 6 + n;
    }
    std::fputc(25, out);
    put_word(out, 0);
    put_long(out, 0);
    put_word(out, n);
    put_random(out, n);
    return 9 + n;
}

// One record of the realistic mix: nine of ten are data of 16 to 64 bytes.
unsigned long put_realistic(std::FILE *out)
{
    static const char *const kinds[] = {"fill", "value", "skip7", "skip25"};
    if (random_below(10) < 9)
        return put_record(out, "data", 16 + random_below(49));
    return put_record(out, kinds[random_below(4)], 1 + random_below(255));
}

// The records of the jobs whose kind follows a pattern rather than one kind.
unsigned long put_patterned(std::FILE *out, const std::string &name, unsigned long index)
{
    static const char *const kinds[] = {"data", "fill", "value", "skip7", "skip25"};
    if (name == "value-turn") {
        std::fputc(22 + static_cast<int>(index % 3), out);
        put_long(out, random_below(1u << 30));
        return 5;
    }
    if (name == "cycle")
        return put_record(out, kinds[index % 5], 1 + random_below(16));
    if (name == "realistic")
        return put_realistic(out);
    return put_record(out, kinds[random_below(5)], 1 + random_below(32));
}

int make_records(const char *kind, unsigned long long size, std::FILE *out)
{
    static const char *const kinds[] = {"data", "fill", "value", "skip7", "skip25"};
    static const unsigned sizes[] = {1, 4, 16, 64, 255};
    const bool mix = std::strcmp(kind, "mix") == 0;
    const std::string whole = kind;
    const bool patterned = whole == "value-turn" || whole == "cycle" || whole == "realistic" ||
                           whole == "random32";
    // A new kind at every record, of 1 to 16 bytes: no two records in a
    // row can share a run, and each one's work is mostly that of its kind.
    const bool changing = std::strcmp(kind, "changing") == 0;
    const char *dash = std::strchr(kind, '-');
    std::string name = dash ? std::string(kind, dash) : std::string(kind);
    unsigned n = dash ? static_cast<unsigned>(std::strtoul(dash + 1, nullptr, 10)) : 0;
    if (!mix && !changing && !patterned && name != "data" && name != "fill" && name != "value" &&
        name != "skip7" && name != "skip25")
        return 2;
    put_word(out, 0);
    unsigned long long written = 2;
    unsigned last = 5;
    for (unsigned long index = 0; written < size; index++) {
        if (patterned) {
            written += put_patterned(out, whole, index);
        } else if (changing) {
            unsigned next = random_below(4);
            last = next >= last ? next + 1 : next; // any kind but the last one
            written += put_record(out, kinds[last], 1 + random_below(16));
        } else if (mix)
            written += put_record(out, kinds[random_below(5)], sizes[random_below(5)]);
        else
            written += put_record(out, name.c_str(), n);
    }
    std::fputc(5, out);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc == 5 && std::strcmp(argv[1], "records") == 0) {
        std::FILE *out = std::fopen(argv[4], "wb");
        if (out == nullptr) {
            std::perror(argv[4]);
            return 1;
        }
        int status = make_records(argv[2], std::strtoull(argv[3], nullptr, 10), out);
        return std::fclose(out) != 0 ? 1 : status;
    }
    if (argc != 4) {
        std::fprintf(stderr, "usage: make_inputs image|data|fill|ihex ARG OUT\n"
                             "       make_inputs records KIND SIZE OUT\n");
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
