// The array text of any bytes must match a plain per-item "0x%02x"
// formatting, the name taken from the input's first bytes.
#include "array_text.h"

#include "fuzz_support.h"

namespace {

std::string format_plainly(const std::string &array_name,
                           const std::uint8_t *data, std::size_t size)
{
    std::string text = "static char " + array_name + "[] = {";
    for (std::size_t i = 0; i < size; i++) {
        if (i > 0)
            text += ",";
        if (i % 8 == 0)
            text += "\n    ";
        char item[8];
        std::snprintf(item, sizeof item, "0x%02x", data[i]);
        text += item;
    }
    return text + "\n};\n\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // First byte: how many of the next bytes make the output name.
    std::size_t name_size = size > 0 ? data[0] % 16 : 0;
    if (size < 1 + name_size)
        return 0;
    std::string name(reinterpret_cast<const char *>(data + 1), name_size);
    if (name.find('\0') != std::string::npos)
        return 0;
    data += 1 + name_size;
    size -= 1 + name_size;

    std::string expected_name = name;
    std::size_t dot = expected_name.rfind('.');
    if (dot != std::string::npos &&
        expected_name.find_first_of("/\\", dot) == std::string::npos)
        expected_name.erase(dot);

    std::FILE *in = input_stream(data, size);
    char *buffer = nullptr;
    std::size_t length = 0;
    std::FILE *out = open_memstream(&buffer, &length);
    write_array(in, out, name);
    std::fclose(in);
    std::string text = take_written(out, buffer, length);

    if (name != expected_name ||
        text != format_plainly(expected_name, data, size))
        std::abort();
    return 0;
}
