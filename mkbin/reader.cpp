#include "load_file.h"

#include <algorithm>
#include <cstring>

namespace {

// The fuzz targets build with a small window, so that records are cut by
// its end everywhere.
#ifndef MKBIN_WINDOW_SIZE
#define MKBIN_WINDOW_SIZE (1 << 17)
#endif

// The bytes read ahead from the load file being converted, when it is a
// stream that can be read ahead without waiting. A fill that came back short
// ended at a failed host read, which stands behind the bytes it delivered.
constexpr std::size_t window_size = MKBIN_WINDOW_SIZE;
unsigned char window[window_size + ahead_slack];
const unsigned char *next = window; // first byte not yet taken
const unsigned char *end = window;
bool failure_due = false;
bool reading_ahead = false;
// After a failed read, the next one asks for a single byte: most often it
// fails again, and a single byte is the cheapest thing to ask for.
bool last_read_failed = false;
bool failure_is_new_error = false; // the due failure is the stream's first error

// The stream library keeps its end-of-file state, and a stream in that state
// never asks the host again. A host read error must stay on record for the
// frame, so where there is one, the end-of-file state goes by ungetc, the
// one standard call that clears it alone; the byte it pushes back is taken
// at once. Gives whether an error is on record.
bool forget_end_of_file(std::FILE *in)
{
    last_read_failed = true;
    if (!std::ferror(in)) {
        std::clearerr(in);
        return false;
    }
    if (std::feof(in) && std::ungetc(0, in) != EOF)
        std::getc(in);
    return true;
}

void report_failed_read() { std::fputs(" -- error reading input file: ", stdout); }

std::uint8_t failed_read(std::FILE *in)
{
    forget_end_of_file(in);
    report_failed_read();
    return 0xFF;
}

// The next byte from the stream itself, or -1 when the read fails.
int read_single(std::FILE *in)
{
    int c = std::getc(in);
    if (c == EOF)
        return -1;
    last_read_failed = false;
    return c;
}

// As much as fread gets before a read fails, at most the window's size.
void fill_window(std::FILE *in)
{
    bool had_error = std::ferror(in) != 0;
    std::size_t got = 0;
    if (!last_read_failed) {
        got = std::fread(window, 1, window_size, in);
    } else {
        int c = read_single(in);
        if (c >= 0) {
            window[0] = static_cast<unsigned char>(c);
            got = 1 + std::fread(window + 1, 1, window_size - 1, in);
        }
    }
    next = window;
    end = window + got;
    if (got < window_size) {
        failure_due = true;
        failure_is_new_error = forget_end_of_file(in) && !had_error;
    }
}

std::uint8_t read_past_window(std::FILE *in)
{
    if (!failure_due && reading_ahead)
        fill_window(in);
    if (next < end)
        return *next++;
    if (failure_due) { // its end-of-file state went when it was read
        failure_due = false;
        report_failed_read();
        return 0xFF;
    }
    int c = read_single(in);
    return c < 0 ? failed_read(in) : static_cast<std::uint8_t>(c);
}

} // namespace

void start_reading(std::FILE *in)
{
    next = end = window;
    failure_due = false;
    last_read_failed = false;
    // A stream that can be positioned (a file, not a pipe or a terminal)
    // never waits for bytes that are not there yet.
    reading_ahead = std::fseek(in, 0, SEEK_CUR) == 0;
}

void stop_reading(std::FILE *in)
{
    // A read error met only by reading ahead, past where the conversion
    // stopped, is none of the conversion's.
    if (failure_due && failure_is_new_error)
        std::clearerr(in);
    if (end > next)
        std::fseek(in, -static_cast<long>(end - next), SEEK_CUR);
    next = end = window;
    failure_due = false;
    reading_ahead = false;
    last_read_failed = false;
}

std::size_t bytes_ahead(std::FILE *in, const unsigned char **bytes)
{
    if (next == end && !failure_due && reading_ahead)
        fill_window(in);
    *bytes = next;
    return static_cast<std::size_t>(end - next);
}

void take_ahead(std::size_t count) { next += count; }

std::uint8_t read_byte(std::FILE *in)
{
    return next < end ? *next++ : read_past_window(in);
}

std::uint16_t read_word(std::FILE *in)
{
    unsigned low = read_byte(in);
    unsigned high = read_byte(in);
    return static_cast<std::uint16_t>(low | high << 8);
}

std::uint32_t read_long(std::FILE *in)
{
    std::uint32_t value = read_byte(in);
    value |= std::uint32_t{read_byte(in)} << 8;
    value |= std::uint32_t{read_byte(in)} << 16;
    value |= std::uint32_t{read_byte(in)} << 24;
    return value;
}

void read_block(std::FILE *in, unsigned char *block, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        std::size_t ahead = std::min(static_cast<std::size_t>(end - next), count - done);
        if (ahead > 0) {
            std::memcpy(block + done, next, ahead);
            next += ahead;
            done += ahead;
        } else if (failure_due || reading_ahead || last_read_failed) {
            block[done++] = read_past_window(in);
        } else {
            // fread stops at the first read that fails, which is the read
            // getc would have met there; the rest is asked for again.
            done += std::fread(block + done, 1, count - done, in);
            if (done < count)
                block[done++] = failed_read(in);
        }
    }
}
