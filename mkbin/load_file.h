// Reading a load file and converting its records into the flat image.
#ifndef MKBIN_MKBIN_LOAD_FILE_H
#define MKBIN_MKBIN_LOAD_FILE_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// The conversion of one load file reads ahead where the stream allows it
// and gives back, at its end, what it read but did not take.
void start_reading(std::FILE *in);
void stop_reading(std::FILE *in);

// The bytes read ahead and not yet taken, at `*bytes`; reads ahead first
// when none are left and no failed read is due. Nothing is taken until
// take_ahead says so. Another `ahead_slack` bytes past them may be read,
// to copy short runs in fixed-size pieces.
constexpr std::size_t ahead_slack = 16;
std::size_t bytes_ahead(std::FILE *in, const unsigned char **bytes);
void take_ahead(std::size_t count);

// The next byte, or 0xFF after writing the read-error message when none
// can be read. The stream stays in use, so a later call asks the host
// again.
std::uint8_t read_byte(std::FILE *in);

// Little-endian fields, built on read_byte: every byte is always read.
std::uint16_t read_word(std::FILE *in);
std::uint32_t read_long(std::FILE *in);

// `count` bytes into `block`, exactly as `count` calls of read_byte give
// them, but taken from the stream's buffer in one piece where it can.
void read_block(std::FILE *in, unsigned char *block, std::size_t count);

// mkbin's converter: the whole load file, up to its end record or the
// first bad record. Never looks at `name`.
void convert_records(std::FILE *in, std::FILE *out, std::string &name);

#endif
