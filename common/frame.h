// The frame shared by mkbin and mkarr: file names, opening, closing, status.
#ifndef MKBIN_COMMON_FRAME_H
#define MKBIN_COMMON_FRAME_H

#include <cstdio>
#include <string>

// The texts in which the two programs' frames differ. A program whose
// converter does not report its input's host read errors itself names
// the message that the frame writes then, before the input's name.
struct ToolProfile {
    const char *input_extension;
    const char *input_mode;
    const char *output_extension;
    const char *output_mode;
    const char *read_error_message;
};

// A program's own step: reads `in`, writes `out`, closes neither.
// `name` holds the output name as opened and may be changed in place.
using converter = void (*)(std::FILE *in, std::FILE *out, std::string &name);

// Longest answer taken at the prompt, as "%79s" reads it.
constexpr int prompt_name_max = 79;

// Appends "." and `extension` unless the last component of `name`
// already has an extension (possibly empty).
void add_default_extension(std::string &name, const char *extension);

// Cuts the last extension, dot included, off the last component of `name`.
void strip_extension(std::string &name);

// Writes `size` bytes to `out` unless a write to it has failed before, so
// that what reaches the file is always a prefix of what was meant for it.
// The frame leaves `out` unbuffered: the converters write whole blocks.
void put_output(std::FILE *out, const void *bytes, std::size_t size);

// Runs one program from its command line to its exit status.
int run_frame(int argc, char **argv, const ToolProfile &profile,
              converter convert);

#endif
