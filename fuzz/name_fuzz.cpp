// Properties of the two name rules on any name.
#include "frame.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool has_extension(const std::string &name)
{
    std::size_t dot = name.rfind('.');
    return dot != std::string::npos &&
           name.find_first_of("/\\", dot) == std::string::npos;
}

// Everything up to and including the last separator.
std::string directory_part(const std::string &name)
{
    std::size_t separator = name.find_last_of("/\\");
    return separator == std::string::npos ? "" : name.substr(0, separator + 1);
}

void check(bool holds)
{
    if (!holds)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string name(reinterpret_cast<const char *>(data), size);

    std::string extended = name;
    add_default_extension(extended, "TLD");
    check(has_extension(extended));
    check(extended == name || extended == name + ".TLD");
    check((extended == name) == has_extension(name));

    std::string again = extended;
    add_default_extension(again, "BIN");
    check(again == extended);

    std::string stripped = name;
    strip_extension(stripped);
    check(name.compare(0, stripped.size(), stripped) == 0);
    if (!has_extension(name))
        check(stripped == name);
    else
        check(name[stripped.size()] == '.');
    check(directory_part(stripped) == directory_part(name));

    // What the frame does for a derived output: the input's extension goes,
    // the output's is supplied, the directory part stays.
    std::string derived = extended;
    strip_extension(derived);
    add_default_extension(derived, "BIN");
    check(has_extension(derived));
    check(directory_part(derived) == directory_part(name));
    return 0;
}
