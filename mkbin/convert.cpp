#include "load_file.h"

#include "frame.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>

namespace {

// What a record adds to the image.
enum class record_effect : std::uint8_t { nothing, bytes, zeros, end, bad_record };

// A record's head is its code and its fields; the count, where there is
// one, is the head's last field. Data and skip records carry as many bytes
// behind the head as their count says; a fill record's count is that of
// its zeros, of which only the low 16 bits count.
struct record_kind {
    std::uint8_t first_code, last_code;
    std::uint8_t head_size;   // bytes, code included
    std::uint8_t count_width; // 0, 1, 2 or 4
    record_effect effect;
};

// The load file's records; every other code is a bad record.
constexpr record_kind load_file_records[] = {
    {5, 5, 1, 0, record_effect::end},       // end
    {7, 7, 6, 1, record_effect::nothing},   // skip: 32-bit value, 8-bit count, block
    {10, 10, 5, 2, record_effect::bytes},   // data: 16-bit word, 16-bit count, bytes
    {15, 15, 7, 4, record_effect::zeros},   // fill: 16-bit word, 32-bit count
    {22, 24, 5, 0, record_effect::nothing}, // value: 32-bit value
    {25, 25, 9, 2, record_effect::nothing}, // skip: word, value, 16-bit count, block
};

constexpr record_kind bad_record = {0, 255, 1, 0, record_effect::bad_record};

// A record kind as the decoders use it: the count is the 32 bits at
// `count_offset` masked by `count_mask`, and the bytes behind the head are the
// count masked by `body_size_mask`; `count_shift` finds it in the eight bytes
// behind the code. What a record adds to the image is its count where
// `adds_count` is set, taken from its body where `adds_body` is, else
// zeros. `stops` marks the end and bad records. A rule is a power of two
// in size, so that the one for a code is found by a shift.
struct alignas(32) record_rule {
    record_kind kind;
    std::uint8_t index; // in load_file_records; bad records have none
    std::uint8_t count_offset, count_shift;
    std::uint8_t adds_count, adds_body, stops;
    std::uint32_t count_mask;
    std::uint32_t body_size_mask;
};

constexpr std::uint32_t width_mask(unsigned width)
{
    return width == 0 ? 0 : width == 4 ? 0xFFFFFFFF : (std::uint32_t{1} << 8 * width) - 1;
}

constexpr std::size_t record_kinds = std::size(load_file_records);

constexpr record_rule rule_of(const record_kind &kind, std::size_t index)
{
    std::uint32_t mask = width_mask(kind.count_width);
    if (kind.effect == record_effect::zeros)
        mask &= 0xFFFF;
    const bool adds_count = kind.effect == record_effect::bytes || kind.effect == record_effect::zeros;
    const bool stops = kind.effect == record_effect::end || kind.effect == record_effect::bad_record;
    return {kind,
            static_cast<std::uint8_t>(index),
            static_cast<std::uint8_t>(kind.head_size - kind.count_width),
            static_cast<std::uint8_t>(8 * (kind.head_size - kind.count_width - 1)),
            adds_count,
            kind.effect == record_effect::bytes,
            stops,
            mask,
            kind.effect == record_effect::zeros ? 0 : mask};
}

constexpr std::array<record_rule, 256> make_record_rules()
{
    std::array<record_rule, 256> rules{};
    for (record_rule &rule : rules) // std::fill is no constexpr in C++17
        rule = rule_of(bad_record, record_kinds); // cppcheck-suppress useStlAlgorithm
    for (std::size_t i = 0; i < record_kinds; i++) {
        const record_kind &kind = load_file_records[i];
        for (unsigned code = kind.first_code; code <= kind.last_code; code++)
            rules[code] = rule_of(kind, i);
    }
    return rules;
}

constexpr std::array<record_rule, 256> record_rules = make_record_rules();
static_assert(sizeof(record_rule) == 32, "a rule is half a cache line");

// The largest count of a data or skip record: one read of a block holds it.
constexpr std::size_t largest_count = 0xFFFF;

// The image block -------------------------------------------------------

void start_image(image_writer &writer, std::FILE *out)
{
    writer.out = out;
    writer.used = 0;
}

void flush_image(image_writer &writer)
{
    put_output(writer.out, writer.block.bytes, writer.used);
    writer.used = 0;
}

// How many of `count` more bytes fit before the block is full.
std::size_t room_for(const image_writer &writer, std::size_t count)
{
    return std::min(count, image_block_size - writer.used);
}

// Counts a piece just put, and writes out the block once it is full.
void count_put(image_writer &writer, std::size_t piece)
{
    writer.used += piece;
    if (writer.used == image_block_size)
        flush_image(writer);
}

void put_bytes(image_writer &writer, const unsigned char *bytes, std::size_t count)
{
    while (count > 0) {
        std::size_t piece = room_for(writer, count);
        std::memcpy(writer.block.bytes + writer.used, bytes, piece);
        bytes += piece;
        count -= piece;
        count_put(writer, piece);
    }
}

void put_zeros(image_writer &writer, std::size_t count)
{
    while (count > 0) {
        std::size_t piece = room_for(writer, count);
        std::memset(writer.block.bytes + writer.used, 0, piece);
        count -= piece;
        count_put(writer, piece);
    }
}

constexpr unsigned char run_of_zeros[run_slack] = {};

// A short run, at most `run_slack` bytes, in one fixed-size copy, from the
// window or run_of_zeros into the image block: both have the spare bytes
// of a slack_block behind them.
inline void copy_short_run(unsigned char *to, const unsigned char *from)
{
    std::memcpy(to, from, run_slack);
}

// The byte-at-a-time decoder ---------------------------------------------

void report_bad_record(unsigned code)
{
    std::fputs(" -- bad record format on input file", stdout);
    std::printf(" value is %u\n", code);
}

std::uint32_t read_count(load_reader &reader, unsigned width)
{
    switch (width) {
    case 1:
        return read_byte(reader);
    case 2:
        return read_word(reader);
    case 4:
        return read_long(reader);
    default:
        return 0;
    }
}

// The next piece of at most `count` bytes of the load file, taken: in
// place where they were read ahead, else read into `block`.
std::size_t take_input_piece(load_reader &reader, std::size_t count, unsigned char *block,
                       const unsigned char **bytes)
{
    std::size_t ahead = std::min(bytes_ahead(reader, bytes), count);
    if (ahead > 0) {
        take_ahead(reader, ahead);
        return ahead;
    }
    // A failed read is due, or the stream is not read ahead.
    read_block(reader, block, count);
    *bytes = block;
    return count;
}

void copy_bytes(load_reader &reader, image_writer &image, std::uint16_t count)
{
    unsigned char block[largest_count];
    for (std::size_t left = count; left > 0;) {
        const unsigned char *bytes;
        std::size_t piece = take_input_piece(reader, left, block, &bytes);
        put_bytes(image, bytes, piece);
        left -= piece;
    }
}

void skip_bytes(load_reader &reader, std::uint16_t count)
{
    unsigned char block[largest_count];
    for (std::size_t left = count; left > 0;) {
        const unsigned char *bytes;
        left -= take_input_piece(reader, left, block, &bytes);
    }
}

// One record, through read_byte. Gives true when the conversion is over.
bool convert_record(load_reader &reader, image_writer &image)
{
    const std::uint8_t code = read_byte(reader);
    const record_rule &rule = record_rules[code];
    if (rule.kind.effect == record_effect::end)
        return true;
    if (rule.kind.effect == record_effect::bad_record) {
        report_bad_record(code);
        return true;
    }
    for (std::size_t i = 1; i < rule.count_offset; i++) // fields that mean nothing
        read_byte(reader);
    const std::uint32_t count = read_count(reader, rule.kind.count_width) & rule.count_mask;
    switch (rule.kind.effect) {
    case record_effect::bytes:
        copy_bytes(reader, image, static_cast<std::uint16_t>(count));
        break;
    case record_effect::zeros:
        put_zeros(image, count);
        break;
    default:
        skip_bytes(reader, static_cast<std::uint16_t>(count));
        break;
    }
    return false;
}

// The decoder of records read ahead ---------------------------------------

inline std::uint32_t load_32(const unsigned char *p)
{
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline std::uint32_t count_of(const record_rule &rule, const unsigned char *p)
{
    return load_32(p + rule.count_offset) & rule.count_mask;
}

inline std::uint64_t load_64(const unsigned char *p)
{
    return load_32(p) | std::uint64_t{load_32(p + 4)} << 32;
}

// A record's fields lie in the eight bytes behind its code, where the
// step that takes one record at a time reads them in one piece.
constexpr bool fields_within_eight_bytes()
{
    // std::all_of is no constexpr in C++17
    for (const record_kind &kind : load_file_records)
        if (kind.head_size > 9) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(fields_within_eight_bytes(), "a record's fields lie within eight bytes");

// Records whose kind changes at every record, as in a mixed load file, one
// at a time and with no branch on the kind: the rule of its code gives a
// record's length and what it adds, which one fixed-size copy puts into
// the image block. Stops where a run of one kind and count begins, and at
// a record this step does not take: the end, a bad record, one cut by the
// window's end, one that adds more than `run_slack` bytes, or when the
// image block has no room for a fixed-size copy. Gives where it stopped.
const unsigned char *convert_changing(const unsigned char *p, const unsigned char *end,
                                      image_writer &image)
{
    unsigned char *const block = image.block.bytes;
    std::size_t used = image.used;
    while (p < end && used <= image_block_size - run_slack) {
        const record_rule &rule = record_rules[p[0]];
        // The fields are read before the rule says where they stand.
        const std::uint64_t fields = load_64(p + 1);
        if (rule.stops)
            break;
        const std::uint32_t count =
            static_cast<std::uint32_t>(fields >> rule.count_shift) & rule.count_mask;
        const std::size_t length = rule.kind.head_size + (count & rule.body_size_mask);
        const std::uint32_t added = count & (0u - rule.adds_count);
        if (length > static_cast<std::size_t>(end - p) || added > run_slack)
            break;
        const unsigned char *const next = p + length;
        if (next < end && next[0] == p[0] && count_of(rule, next) == count)
            break; // a run: its own loop takes it
        // The body's bytes, or as many zeros, chosen with no branch.
        const unsigned char *const sources[2] = {run_of_zeros, p + rule.kind.head_size};
        copy_short_run(block + used, sources[rule.adds_body]);
        used += added;
        p = next;
    }
    image.used = used;
    return p;
}

// The length of the record at `p` when it lies whole among the `size`
// bytes there, else 0. Reads into the window's spare bytes.
inline std::size_t whole_record(const record_rule &rule, const unsigned char *p, std::size_t size)
{
    if (size < rule.kind.head_size)
        return 0;
    std::size_t length = rule.kind.head_size + (count_of(rule, p) & rule.body_size_mask);
    return length <= size ? length : 0;
}

// Whether the record at `p`, which starts by `last`, is of the kind `rule`
// describes and carries the count `count`: then it has the length of the
// one before it, and so lies whole where that length ends by `end`. The
// three tests are one branch: the bytes they read lie within the window's
// spare bytes, wherever `p` stands.
inline bool continues_run(const record_rule &rule, std::uint32_t count, const unsigned char *p,
                        const unsigned char *last)
{
    const unsigned codes = rule.kind.last_code - rule.kind.first_code;
    return (p <= last) & (static_cast<unsigned>(p[0] - rule.kind.first_code) <= codes) &
           (count_of(rule, p) == count);
}

// Short runs of the records of one kind and one count from the whole one
// at `p`, each gathered into the image block by copy_short_run while the
// block has room for it (so never filling it), with no call in the way.
// Gives where it stopped: behind the run, or at a record of the run that
// the block has no room for. Kept out of line, so that the loop has the
// registers to itself.
template <std::size_t kind>
[[gnu::noinline]] const unsigned char *
gather_short_runs(const unsigned char *p, const unsigned char *last, std::uint32_t count,
                  image_writer &image)
{
    constexpr record_rule rule = rule_of(load_file_records[kind], kind);
    const std::size_t length = rule.kind.head_size + (count & rule.body_size_mask);
    unsigned char *q = image.block.bytes + image.used;
    const unsigned char *const room_end = image.block.bytes + image_block_size - count;
    while (q < room_end) {
        const unsigned char *run =
            rule.kind.effect == record_effect::bytes ? p + rule.kind.head_size : run_of_zeros;
        copy_short_run(q, run);
        q += count;
        p += length;
        if (!continues_run(rule, count, p, last))
            break;
    }
    image.used = static_cast<std::size_t>(q - image.block.bytes);
    return p;
}

// How far the records read ahead took the conversion: on through them, to
// a record that the window's end cuts, or to the conversion's end.
enum class window_state { records_left, record_cut, conversion_over };

// Records of one kind and one count in a row, from the one at `p`,
// converted where they stand: the usual shape of a load file. Each next
// one's length is known before its count is read, which is only checked,
// so the processor need not wait for it. Each kind has a loop of its own,
// in which its fixed fields cost nothing. Gives where the run ends; at the
// end record, or a record at `p` that does not lie whole before `end`, it
// says so in `state` and gives where the conversion goes on.

template <std::size_t kind>
const unsigned char *convert_run(const unsigned char *p, const unsigned char *end,
                                 image_writer &image, window_state &state)
{
    constexpr record_rule rule = rule_of(load_file_records[kind], kind);
    constexpr record_effect effect = rule.kind.effect;
    const std::size_t length = whole_record(rule, p, static_cast<std::size_t>(end - p));
    if (length == 0) {
        state = window_state::record_cut;
        return p;
    }
    if (effect == record_effect::end) {
        state = window_state::conversion_over;
        return p + length;
    }
    const std::uint32_t count = count_of(rule, p);
    const unsigned char *const last = end - length;
    // The count is the same all along the run, and so is what each record
    // costs: one loop for each case.
    if (effect == record_effect::nothing || count == 0) {
        do
            p += length;
        while (continues_run(rule, count, p, last));
        return p;
    }
    const bool short_runs = count <= run_slack;
    if (short_runs && !continues_run(rule, count, p + length, last) &&
        count < image_block_size - image.used) {
        // A record alone, as in a mixed load file: one copy, in line.
        const unsigned char *run = effect == record_effect::bytes ? p + rule.kind.head_size : run_of_zeros;
        copy_short_run(image.block.bytes + image.used, run);
        image.used += count;
        return p + length;
    }
    do {
        if (short_runs) {
            p = gather_short_runs<kind>(p, last, count, image);
            if (!continues_run(rule, count, p, last))
                break;
        }
        if (effect == record_effect::bytes)
            put_bytes(image, p + rule.kind.head_size, count);
        else
            put_zeros(image, count);
        p += length;
    } while (continues_run(rule, count, p, last));
    return p;
}

// The records that lie whole among the bytes read ahead, converted where
// they stand. The jump to each record's loop goes by its code alone, so
// the processor runs ahead into the loop while the code is still being
// looked up. Gives true when the conversion is over.
bool convert_records_ahead(load_reader &reader, image_writer &image)
{
    const unsigned char *bytes;
    const std::size_t size = bytes_ahead(reader, &bytes);
    const unsigned char *p = bytes;
    const unsigned char *const end = bytes + size;
    window_state state = window_state::records_left;
    static_assert(record_kinds == 6, "a case for each kind of load_file_records");
    while (state == window_state::records_left && p < end) {
        p = convert_changing(p, end, image);
        if (p >= end)
            break;
        switch (record_rules[p[0]].index) {
        case 0:
            p = convert_run<0>(p, end, image, state);
            break;
        case 1:
            p = convert_run<1>(p, end, image, state);
            break;
        case 2:
            p = convert_run<2>(p, end, image, state);
            break;
        case 3:
            p = convert_run<3>(p, end, image, state);
            break;
        case 4:
            p = convert_run<4>(p, end, image, state);
            break;
        case 5:
            p = convert_run<5>(p, end, image, state);
            break;
        default: // a bad record: its code alone, always whole
            report_bad_record(p[0]);
            p += 1;
            state = window_state::conversion_over;
            break;
        }
    }
    take_ahead(reader, static_cast<std::size_t>(p - bytes));
    return state == window_state::conversion_over;
}

} // namespace

void convert_records(std::FILE *in, std::FILE *out, std::string &)
{
    load_reader reader;
    image_writer image;
    start_reading(reader, in);
    start_image(image, out);
    read_byte(reader); // the two header bytes mean nothing to the image
    read_byte(reader);
    bool over = false;
    while (!over) {
        over = convert_records_ahead(reader, image);
        if (!over)
            over = convert_record(reader, image);
    }
    flush_image(image);
    stop_reading(reader);
}
