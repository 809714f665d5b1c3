// The conversion of any bytes as a load file must match, image and
// messages, the plainest byte-at-a-time reading of the record table.
#include "load_file.h"

#include "fuzz_support.h"

namespace {

struct Plain {
    const std::uint8_t *data;
    std::size_t size;
    std::size_t at;
    std::string image;
    std::string out;

    unsigned byte()
    {
        if (at < size)
            return data[at++];
        out += " -- error reading input file: ";
        return 0xFF;
    }
    unsigned word()
    {
        unsigned low = byte();
        return low + 256 * byte();
    }
    std::uint32_t value()
    {
        std::uint32_t low = word();
        return low + 65536u * word();
    }
    void skip(unsigned count)
    {
        for (unsigned i = 0; i < count; i++)
            byte();
    }
};

void convert_plainly(Plain &p)
{
    p.byte();
    p.byte();
    for (;;) {
        unsigned code = p.byte();
        if (code == 5) {
            return;
        } else if (code == 7) {
            p.value();
            p.skip(p.byte());
        } else if (code == 10) {
            p.word();
            for (unsigned n = p.word(); n > 0; n--)
                p.image += static_cast<char>(p.byte());
        } else if (code == 15) {
            p.word();
            p.image.append(p.value() % 65536, '\0');
        } else if (code == 22 || code == 23 || code == 24) {
            p.value();
        } else if (code == 25) {
            p.word();
            p.value();
            p.skip(p.word());
        } else {
            p.out += " -- bad record format on input file value is " +
                     std::to_string(code) + "\n";
            return;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    Plain plain{data, size, 0, {}, {}};
    convert_plainly(plain);

    take_stdout();
    std::FILE *in = input_stream(data, size);
    char *buffer = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&buffer, &length);
    std::string name = "fuzz.BIN";
    convert_records(in, out, name);
    std::string out_text = take_stdout();
    std::fclose(in);
    std::string image = take_written(out, buffer, length);

    if (image != plain.image || out_text != plain.out)
        std::abort();
    return 0;
}
