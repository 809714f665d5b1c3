#include "load_file.h"

#include <algorithm>
#include <cstring>

namespace {

// What a host read came to.
enum class host_read { delivered, failed, filled_short, filled_short_new_error };

// Every change of what the next host read must do goes through here.
void note(load_reader &reader, host_read what)
{
    switch (what) {
    case host_read::delivered:
        reader.next_host_read = next_read::fill;
        break;
    case host_read::failed:
        reader.next_host_read = next_read::one_byte;
        break;
    case host_read::filled_short:
        reader.next_host_read = next_read::fail;
        break;
    case host_read::filled_short_new_error:
        reader.next_host_read = next_read::fail_new_error;
        break;
    }
}

bool failure_is_due(const load_reader &reader)
{
    return reader.next_host_read == next_read::fail ||
           reader.next_host_read == next_read::fail_new_error;
}

// The stream library keeps its end-of-file state, and a stream in that
// state never asks the host again. A host read error must stay on record
// for the frame, so where there is one, the end-of-file state goes by
// ungetc, the one standard call that clears it alone; the byte it pushes
// back is taken at once.
void forget_end_of_file(std::FILE *in)
{
    if (!std::ferror(in))
        std::clearerr(in);
    else if (std::feof(in) && std::ungetc(0, in) != EOF)
        std::getc(in);
}

void report_failed_read() { std::fputs(" -- error reading input file: ", stdout); }

std::uint8_t failed_read(load_reader &reader)
{
    forget_end_of_file(reader.in);
    note(reader, host_read::failed);
    report_failed_read();
    return 0xFF;
}

// The next byte from the stream itself, or -1 when the read fails.
int read_single(load_reader &reader)
{
    int c = std::getc(reader.in);
    if (c == EOF)
        return -1;
    note(reader, host_read::delivered);
    return c;
}

// As much as fread gets before a read fails, at most the window's size.
// After a failed read the host is asked for a single byte first.
void fill_window(load_reader &reader)
{
    bool had_error = std::ferror(reader.in) != 0;
    std::size_t got = 0;
    if (reader.next_host_read == next_read::fill) {
        got = std::fread(reader.window.bytes, 1, window_size, reader.in);
    } else {
        int c = read_single(reader);
        if (c >= 0) {
            reader.window.bytes[0] = static_cast<unsigned char>(c);
            got = 1 + std::fread(reader.window.bytes + 1, 1, window_size - 1, reader.in);
        }
    }
    reader.next = 0;
    reader.end = got;
    slack_zeroed(reader.window, got);
    if (got < window_size) {
        bool new_error = std::ferror(reader.in) && !had_error;
        forget_end_of_file(reader.in);
        note(reader, new_error ? host_read::filled_short_new_error : host_read::filled_short);
    }
}

std::uint8_t read_past_window(load_reader &reader)
{
    if (!failure_is_due(reader) && reader.reading_ahead)
        fill_window(reader);
    if (reader.next < reader.end)
        return reader.window.bytes[reader.next++];
    if (failure_is_due(reader)) { // its end-of-file state went when it was read
        note(reader, host_read::failed);
        report_failed_read();
        return 0xFF;
    }
    int c = read_single(reader);
    return c < 0 ? failed_read(reader) : static_cast<std::uint8_t>(c);
}

} // namespace

void start_reading(load_reader &reader, std::FILE *in)
{
    reader.in = in;
    reader.next = reader.end = 0;
    note(reader, host_read::delivered);
    reader.reading_ahead = std::fseek(in, 0, SEEK_CUR) == 0;
}

void stop_reading(load_reader &reader)
{
    // A read error met only by reading ahead, past where the conversion
    // stopped, is none of the conversion's.
    if (reader.next_host_read == next_read::fail_new_error)
        std::clearerr(reader.in);
    if (reader.end > reader.next)
        std::fseek(reader.in, -static_cast<long>(reader.end - reader.next), SEEK_CUR);
    reader.next = reader.end = 0;
    note(reader, host_read::delivered);
    reader.reading_ahead = false;
}

std::size_t bytes_ahead(load_reader &reader, const unsigned char **bytes)
{
    if (reader.next == reader.end && !failure_is_due(reader) && reader.reading_ahead)
        fill_window(reader);
    *bytes = reader.window.bytes + reader.next;
    return reader.end - reader.next;
}

void take_ahead(load_reader &reader, std::size_t count) { reader.next += count; }

std::uint8_t read_byte(load_reader &reader)
{
    if (reader.next < reader.end)
        return reader.window.bytes[reader.next++];
    return read_past_window(reader);
}

std::uint16_t read_word(load_reader &reader)
{
    unsigned low = read_byte(reader);
    unsigned high = read_byte(reader);
    return static_cast<std::uint16_t>(low | high << 8);
}

std::uint32_t read_long(load_reader &reader)
{
    std::uint32_t value = read_byte(reader);
    value |= std::uint32_t{read_byte(reader)} << 8;
    value |= std::uint32_t{read_byte(reader)} << 16;
    value |= std::uint32_t{read_byte(reader)} << 24;
    return value;
}

void read_block(load_reader &reader, unsigned char *block, std::size_t count)
{
    std::size_t done = 0;
    while (done < count) {
        std::size_t ahead = std::min(reader.end - reader.next, count - done);
        if (ahead > 0) {
            std::memcpy(block + done, reader.window.bytes + reader.next, ahead);
            reader.next += ahead;
            done += ahead;
        } else if (reader.reading_ahead || reader.next_host_read != next_read::fill) {
            block[done++] = read_past_window(reader);
        } else {
            // fread stops at the first read that fails, which is the read
            // getc would have met there; the rest is asked for again.
            done += std::fread(block + done, 1, count - done, reader.in);
            if (done < count)
                block[done++] = failed_read(reader);
        }
    }
}
