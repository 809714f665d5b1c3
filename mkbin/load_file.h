// Reading a load file and converting its records into the flat image.
#ifndef MKBIN_MKBIN_LOAD_FILE_H
#define MKBIN_MKBIN_LOAD_FILE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "blocks.h"
#include "image.h"
#include "record_kinds.h"

// How many bytes of a load file that can be positioned are read ahead at
// once. The fuzz target and one build of the unit tests use a window of a
// few bytes, so that records are cut by its end everywhere.
#ifndef MKBIN_WINDOW_SIZE
#define MKBIN_WINDOW_SIZE (1 << 17)
#endif
constexpr std::size_t window_size = MKBIN_WINDOW_SIZE;

// What the next read of the host must do, after what the last one met.
enum class next_read : std::uint8_t {
    fill,           // the last read delivered: ask for as much as fits
    one_byte,       // the last read failed: ask for a single byte, which
                    // most often fails again, at the least cost
    fail,           // the window was filled short: a failed read stands
                    // behind its bytes, and is met there without asking
    fail_new_error, // the same, where that read was the stream's first
                    // host error, which is forgotten if never met
};

// The state of reading one load file. A stream that can be positioned (a
// file, not a pipe or a terminal) is read ahead into the window, since it
// never waits for bytes that are not there yet.
struct load_reader {
    std::FILE *in = nullptr;
    bool reading_ahead = false;
    next_read next_host_read = next_read::fill;
    std::size_t next = 0; // first byte of the window not yet taken
    std::size_t end = 0;  // end of the bytes read ahead
    // Only what is read is touched, so a small load file costs few pages;
    // the spare bytes behind the bytes read are kept zero.
    slack_block<window_size> window;
};

// Starts reading `in` at its current position; stop_reading gives back to
// the stream what was read ahead but not taken.
void start_reading(load_reader &reader, std::FILE *in);
void stop_reading(load_reader &reader);

// The bytes read ahead and not yet taken, at `*bytes`; reads ahead first
// when none are left and no failed read is due. Nothing is taken until
// take_ahead says so. The window's spare bytes past them may be read.
std::size_t bytes_ahead(load_reader &reader, const unsigned char **bytes);
void take_ahead(load_reader &reader, std::size_t count);

// The next byte, or 0xFF after writing the read-error message when none
// can be read. The stream stays in use, so a later call asks the host
// again.
std::uint8_t read_byte(load_reader &reader);

// Little-endian fields, built on read_byte: every byte is always read.
std::uint16_t read_word(load_reader &reader);
std::uint32_t read_long(load_reader &reader);

// `count` bytes into `block`, exactly as `count` calls of read_byte give
// them, but taken from the stream's buffer in one piece where it can.
void read_block(load_reader &reader, unsigned char *block, std::size_t count);

// Little-endian fields where they stand, wherever that is.
inline std::uint32_t load_32(const unsigned char *p)
{
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline std::uint64_t load_64(const unsigned char *p)
{
    return load_32(p) | std::uint64_t{load_32(p + 4)} << 32;
}

// What the record at `p` is, read by the rule of its code: the bytes of
// its body behind its head (of rule.head_size bytes), its count, and how
// many bytes it adds to the image. It lies whole where its head and body
// are within the bytes there. Every decoder that reads records where they
// stand reads them so. Reads the eight bytes behind the code, which may
// be spare bytes of the window.
struct record_shape {
    std::uint64_t body;
    std::uint64_t count;
    std::uint64_t added;
};

inline record_shape shape_of(const record_rule &rule, const unsigned char *p)
{
    const std::uint64_t field = load_64(p + 1) >> rule.count_shift;
    return {field & rule.body_mask, field & count_mask(rule), field & rule.added_mask};
}

// Records of one kind and one count in a row: the usual shape of a load
// file. `records` is 0 where the first of them does not lie whole among
// the bytes measured; a window holds fewer than 2^32 records.
struct record_run {
    const record_rule *rule;
    std::uint32_t count;
    std::uint32_t records;
};

// The length of each record of `run`, head and body.
inline std::size_t record_length(const record_run &run)
{
    return run.rule->head_size + (run.count & run.rule->body_mask);
}

// The run of the record at `p`, among the bytes up to `end`, of which the
// window's spare bytes behind `end` may be read. The end record and a bad
// record are runs of one.
record_run measure_run(const unsigned char *p, const unsigned char *end);

// What the records met of late say of the next ones. While the step that
// branches on the kind runs, each code is guessed to be the one that
// followed the code before it last time. Where the guesses mostly hold, a
// branch on the kind is well predicted and that step is the faster;
// elsewhere the step with no branch on the kind is, which tries the other
// first and again after every `trial_interval` bytes it takes. The score
// gains one for a guess that holds and loses three for one that fails, so
// it grows where more than three in four hold; it is kept within
// `score_limit` of 0, so that a change of the records turns it within
// some hundreds of records. The image is the same whichever step runs.
// The fuzz target and the small-window build of the unit tests try again
// after a few hundred bytes, so that both steps meet every kind of input.
#ifndef MKBIN_TRIAL_INTERVAL
#define MKBIN_TRIAL_INTERVAL (1 << 21)
#endif
struct kind_guess {
    static constexpr std::int32_t score_limit = 1024;
    static constexpr std::size_t trial_interval = MKBIN_TRIAL_INTERVAL;
    std::uint8_t next_code[256] = {};
    std::uint32_t last_code = 0;
    std::int32_t score = 0;
    bool by_kind = false;
    std::size_t since_trial = trial_interval; // bytes taken with no branch on the kind
};

// The steps choose anew after this many bytes at most.
constexpr std::size_t changing_slice = 1 << 13;

// Records whose kind changes at every record, as in a mixed load file, one
// at a time: the rule of its code gives a record's length and what it
// adds, which one fixed-size copy puts into the image block.
// convert_changing does so with no branch on the kind;
// convert_changing_by_kind branches on it, and so knows its rule without
// a load. Both stop at the first record at or past `stop_at`, where a run
// of three or more of one kind and count begins, and at a record they do
// not take: the end, a bad record, one cut by `end`, one that adds more
// than their fixed-size copy (`changing_copy` and `kind_copy` bytes), or
// when the image block has no room for that copy. They give where they stopped;
// convert_changing_by_kind scores the guess of each record it takes. The
// window's spare bytes behind `end` may be read.
const unsigned char *convert_changing(const unsigned char *p, const unsigned char *stop_at,
                                      const unsigned char *end, image_writer &image,
                                      kind_guess &guess);
const unsigned char *convert_changing_by_kind(const unsigned char *p, const unsigned char *stop_at,
                                              const unsigned char *end, image_writer &image,
                                              kind_guess &guess);

// Takes the step that suits the records met, after one took `taken` bytes.
void choose_changing_step(kind_guess &guess, std::size_t taken);

// The records that lie whole among the bytes read ahead, converted where
// they stand. Gives true when the conversion is over.
bool convert_records_ahead(load_reader &reader, image_writer &image, kind_guess &guess);

// mkbin's converter: the whole load file, up to its end record or the
// first bad record. Never looks at `name`.
void convert_records(std::FILE *in, std::FILE *out, std::string &name);

#endif
