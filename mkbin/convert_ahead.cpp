// The records that lie whole in the window, converted where they stand:
// what makes mkbin as fast as a copy. Whatever this path can't take (a
// record cut by the window's end, a stream not read ahead) goes to the
// byte-at-a-time decoder of convert.cpp, which gives the same image.
#include "load_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

namespace {

inline std::uint32_t load_32(const unsigned char *p)
{
    return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
           std::uint32_t{p[3]} << 24;
}

inline std::uint64_t load_64(const unsigned char *p)
{
    return load_32(p) | std::uint64_t{load_32(p + 4)} << 32;
}

// Reads 32 bits wherever the count stands, so up to three spare bytes.
inline std::uint32_t count_of(const record_rule &rule, const unsigned char *p)
{
    return load_32(p + rule.count_at) & rule.count_mask;
}

constexpr unsigned char run_of_zeros[run_slack] = {};

// A short run, at most `short_run_copy` bytes, in one fixed-size copy, from the
// window or run_of_zeros into the image block: both have the spare bytes
// of a slack_block behind them.
inline void copy_short_run(unsigned char *to, const unsigned char *from)
{
    std::memcpy(to, from, short_run_copy);
}

// Measuring a run ---------------------------------------------------------

// The length of the record at `p` when it lies whole among the `size`
// bytes there, else 0.
inline std::size_t whole_record(const record_rule &rule, const unsigned char *p, std::size_t size)
{
    if (size < rule.kind.head_size)
        return 0;
    std::size_t length = rule.kind.head_size + (count_of(rule, p) & rule.body_mask);
    return length <= size ? length : 0;
}

// Whether the record at `p`, which starts by `last`, is of the kind `rule`
// describes and carries the count `count`: then it has the length of the
// one before it, and so lies whole where that length ends by `end`. The
// bytes the tests read lie within the window's spare bytes, wherever `p`
// stands. For a kind without a count the two tests are one branch; with
// a count, three branches, each well predicted, ran faster than one.
inline bool same_record(const record_rule &rule, std::uint32_t count, const unsigned char *p,
                        const unsigned char *last)
{
    const unsigned codes = rule.kind.last_code - rule.kind.first_code;
    if (rule.kind.count_width == 0)
        return (p <= last) & (static_cast<unsigned>(p[0] - rule.kind.first_code) <= codes);
    return p <= last && static_cast<unsigned>(p[0] - rule.kind.first_code) <= codes &&
           count_of(rule, p) == count;
}

// Where the run of the records of `rule`'s kind and of the count `count`
// that goes on at `q` ends. Each next record's length is known before its
// count is read, which is only checked, so the processor need not wait
// for it. Out of line and on a cache line of its own, so that the loop's
// speed does not hang on where the code around it happens to put it.
template <std::size_t kind>
[[gnu::noinline, gnu::aligned(64)]] const unsigned char *
run_end(const unsigned char *q, std::size_t length, std::uint32_t count, const unsigned char *last)
{
    constexpr record_rule rule = rule_numbered(kind);
    if (rule.body_mask == 0)
        length = rule.kind.head_size;
    do
        q += length;
    while (same_record(rule, count, q, last));
    return q;
}

// measure_run for the kind numbered `kind`, whose fixed fields cost
// nothing here.
template <std::size_t kind>
[[gnu::always_inline]] inline record_run measure_kind(const unsigned char *p,
                                                      const unsigned char *end)
{
    constexpr record_rule rule = rule_numbered(kind);
    const std::size_t length = whole_record(rule, p, static_cast<std::size_t>(end - p));
    const std::uint32_t count = count_of(rule, p);
    record_run run = {&record_rules[p[0]], count, length == 0 ? 0u : 1u};
    const unsigned char *const last = end - length;
    // Most runs of a mixed load file are of one record: no call and no
    // division for them.
    if (length == 0 || rule.stops || !same_record(rule, count, p + length, last))
        return run;
    const unsigned char *const q = run_end<kind>(p + length, length, count, last);
    run.records = static_cast<std::uint32_t>(static_cast<std::size_t>(q - p) / length);
    return run;
}

// Putting a run -------------------------------------------------------------

// How many of `records` runs of `count` bytes fit into the image block,
// short ones each with a fixed-size copy, and leave it not full: the block
// is written out only by put_bytes.
inline std::size_t runs_that_fit(const image_writer &image, std::size_t records,
                                 std::size_t count)
{
    const std::size_t room = image_block_size - image.used; // never 0
    return records * count < room ? records : (room - 1) / count;
}

// `records` short runs of `count` bytes each, from every `length` bytes
// at `from`, gathered by copy_short_run. Out of line and on a cache line
// of its own, as run_end is.
[[gnu::noinline, gnu::aligned(64)]] void
gather_short_runs(const unsigned char *from, std::size_t length, std::size_t count,
                  std::size_t records, image_writer &image)
{
    unsigned char *q = image.block.bytes + image.used;
    unsigned char *const q_end = q + records * count;
    for (; q < q_end; q += count, from += length)
        copy_short_run(q, from);
    image.used += records * count;
}

// The same for runs of more than `short_run_copy` bytes, each in a copy of its
// own size.
void copy_runs(const unsigned char *from, std::size_t length, std::size_t count,
               std::size_t records, image_writer &image)
{
    unsigned char *q = image.block.bytes + image.used;
    for (std::size_t i = 0; i < records; i++, q += count, from += length)
        std::memcpy(q, from, count);
    image.used += records * count;
}

// The bodies of a run of data records at `p`.
void put_bodies(const record_run &run, const unsigned char *p, image_writer &image)
{
    const std::size_t count = run.count;
    const std::size_t length = record_length(run);
    const unsigned char *body = p + run.rule->kind.head_size;
    for (std::size_t left = run.records; left > 0;) {
        const std::size_t fit = runs_that_fit(image, left, count);
        if (count <= short_run_copy)
            gather_short_runs(body, length, count, fit, image);
        else
            copy_runs(body, length, count, fit, image);
        body += fit * length;
        left -= fit;
        if (left == 0)
            break;
        put_bytes(image, body, count);
        body += length;
        left--;
    }
}

// What the run at `p` of the kind numbered `kind` adds to the image.
template <std::size_t kind>
void put_kind(const record_run &run, const unsigned char *p, image_writer &image)
{
    constexpr record_effect effect = kind_numbered(kind).effect;
    if (effect == record_effect::bytes && run.count > 0)
        put_bodies(run, p, image);
    else if (effect == record_effect::zeros)
        put_zeros(image, std::size_t{run.records} * run.count);
}

// The run at `p` of the kind numbered `kind`, measured and put. Gives
// where the conversion goes on: behind the run, or at `p` when the record
// there is cut by `end`.
template <std::size_t kind>
const unsigned char *convert_kind(const unsigned char *p, const unsigned char *end,
                                  image_writer &image)
{
    const record_run run = measure_kind<kind>(p, end);
    put_kind<kind>(run, p, image);
    return p + run.records * record_length(run);
}

// For each kind of load_file_records and for bad records, its own step,
// so the table is the only list of kinds. The jump to a record's step goes
// by its code alone, so the processor runs ahead into the step while the
// code is still being looked up.
template <std::size_t... kinds>
constexpr auto measure_steps(std::index_sequence<kinds...>)
{
    return std::array{measure_kind<kinds>...};
}

template <std::size_t... kinds>
constexpr auto convert_steps(std::index_sequence<kinds...>)
{
    return std::array{convert_kind<kinds>...};
}

constexpr std::make_index_sequence<record_kinds + 1> every_kind;

// A rule as the steps for changing kinds read it: eight bytes, so that
// the load of a code's rule waits for nothing but the code, scaled in the
// address. A record's length is two loads and three operations behind the
// one before it, and that chain is what such a load file costs.
struct alignas(8) changing_rule {
    std::uint8_t head_size; // 0 for a record that the steps leave
    std::uint8_t count_shift;
    std::uint8_t body_and_span; // bit 0: adds its body; above: last_code - first_code
    std::uint8_t first_code;
    std::uint16_t body_mask;
    std::uint16_t added_mask; // the count where it is what the record adds
};

// The count is found by a shift of the eight bytes behind the code.
// Counts wider than 16 bits, which no kind has today, are left to the run
// loops.
constexpr changing_rule changing_rule_of(const record_rule &rule)
{
    const record_effect effect = rule.kind.effect;
    const bool leaves = rule.stops || rule.count_mask > 0xFFFF;
    const bool adds_count = effect == record_effect::bytes || effect == record_effect::zeros;
    const unsigned span = rule.kind.last_code - rule.kind.first_code;
    return {static_cast<std::uint8_t>(leaves ? 0 : rule.kind.head_size),
            static_cast<std::uint8_t>(8 * (rule.count_at - 1)),
            static_cast<std::uint8_t>(span << 1 | (effect == record_effect::bytes)),
            rule.kind.first_code,
            static_cast<std::uint16_t>(rule.body_mask),
            static_cast<std::uint16_t>(adds_count ? rule.count_mask : 0)};
}

constexpr std::array<changing_rule, 256> make_changing_rules()
{
    std::array<changing_rule, 256> rules{};
    for (std::size_t code = 0; code < rules.size(); code++)
        rules[code] = changing_rule_of(record_rules[code]);
    return rules;
}

constexpr std::array<changing_rule, 256> changing_rules = make_changing_rules();
static_assert(sizeof(changing_rule) == 8, "a code's rule is found by a scaled index");
template <std::size_t kind>
constexpr changing_rule changing_rule_numbered = changing_rule_of(rule_numbered(kind));
static_assert(changing_rule_numbered<record_kinds>.head_size == 0, "bad records are left");

// `one` where `pick_one` is 1, else `other` (where it is 0), with no branch: compilers branch
// on a choice of pointers, which a mixed load file would mispredict, and
// an index into an array of the two costs two stores and a load.
inline const unsigned char *either(unsigned pick_one, const unsigned char *one,
                                   const unsigned char *other)
{
    const auto a = reinterpret_cast<std::uintptr_t>(one);
    const auto b = reinterpret_cast<std::uintptr_t>(other);
    return reinterpret_cast<const unsigned char *>(b ^ ((a ^ b) & (0 - std::uintptr_t{pick_one})));
}

// The record at `p` of the kind `rule` describes, put into the image
// block at `used` when it is one the steps for changing kinds take: whole
// before `end`, adding at most `copy` bytes, and not the first of a run
// of three or more of one kind and count, which the run loops take. Gives the record
// behind it, or nullptr where it leaves the record.
template <std::size_t copy>
[[gnu::always_inline]] inline const unsigned char *
put_changing(const changing_rule &rule, const unsigned char *p, const unsigned char *end,
             unsigned char *block, std::size_t &used)
{
    // The fields are read before the rule says where they stand.
    const std::uint64_t fields = load_64(p + 1);
    if (rule.head_size == 0)
        return nullptr;
    const std::uint64_t field = fields >> rule.count_shift;
    // Within the window's spare bytes, wherever p stands.
    const unsigned char *const body = p + rule.head_size;
    const auto body_size = static_cast<std::ptrdiff_t>(field & rule.body_mask);
    const std::uint64_t added = field & rule.added_mask;
    if (body_size > end - body || added > copy)
        return nullptr;
    const unsigned char *const next = body + body_size;
    // The bits of the count that set the length or what is added.
    const std::uint64_t count_mask = rule.body_mask | rule.added_mask;
    const auto alike = [&](const unsigned char *q) {
        return static_cast<std::uint8_t>(q[0] - rule.first_code) <= rule.body_and_span >> 1 &&
               (((load_64(q + 1) >> rule.count_shift) ^ field) & count_mask) == 0;
    };
    // A run of three or more: the run loops take it. Two alike, which a
    // mix of kinds often has, cost less here than a hand-over. A record
    // like this one has its length; both lie within the window's spare
    // bytes, wherever they stand.
    const std::ptrdiff_t length = next - p;
    if (next < end && alike(next) && end - next > length && alike(next + length))
        return nullptr;
    // The body's bytes, or as many zeros, chosen with no branch.
    std::memcpy(block + used, either(rule.body_and_span & 1, body, run_of_zeros), copy);
    used += added;
    return next;
}

// The same where the kind numbered `index` is known by a branch, so that
// its rule costs no load: the processor goes on to the next record as
// soon as this one's count is read.
template <std::size_t... kinds>
[[gnu::always_inline]] inline const unsigned char *
put_kind_changing(std::size_t index, const unsigned char *p, const unsigned char *end,
                  unsigned char *block, std::size_t &used, std::index_sequence<kinds...>)
{
    const unsigned char *next = nullptr;
    static_cast<void>(((index == kinds &&
                        (next = put_changing<kind_copy>(changing_rule_numbered<kinds>, p, end,
                                                        block, used),
                         true)) ||
                       ...));
    return next;
}

// The records taken from `p` by `put`, up to `stop_at`, each code's
// guess scored. The block is left with room, never full: only put_bytes
// writes it out.
template <bool guessing, std::size_t copy, typename put_record>
inline const unsigned char *convert_changing_with(const unsigned char *p,
                                                  const unsigned char *stop_at,
                                                  image_writer &image, kind_guess &guess,
                                                  put_record put)
{
    unsigned char *const block = image.block.bytes;
    std::size_t used = image.used;
    std::uint32_t last_code = guess.last_code;
    std::int32_t score = guess.score;
    while (p < stop_at && used < image_block_size - copy) {
        const std::uint8_t code = p[0];
        const unsigned char *const next = put(code, p, block, used);
        if (next == nullptr)
            break;
        if (guessing) {
            // Beside the chain from one record to the next, and with no
            // branch of its own.
            const std::int32_t held = guess.next_code[last_code] == code;
            score += 4 * held - 3;
            guess.next_code[last_code] = code;
            last_code = code;
        }
        p = next;
    }
    image.used = used;
    guess.last_code = last_code;
    guess.score = score;
    return p;
}

} // namespace

// Out of line and on a cache line of its own, as run_end is.
[[gnu::noinline, gnu::aligned(64)]] const unsigned char *
convert_changing(const unsigned char *p, const unsigned char *stop_at, const unsigned char *end,
                 image_writer &image, kind_guess &guess)
{
    const auto put = [end](std::uint8_t code, const unsigned char *q, unsigned char *block,
                           std::size_t &used) {
        return put_changing<changing_copy>(changing_rules[code], q, end, block, used);
    };
    return convert_changing_with<false, changing_copy>(p, stop_at, image, guess, put);
}

[[gnu::noinline, gnu::aligned(64)]] const unsigned char *
convert_changing_by_kind(const unsigned char *p, const unsigned char *stop_at,
                         const unsigned char *end, image_writer &image, kind_guess &guess)
{
    const auto put = [end](std::uint8_t code, const unsigned char *q, unsigned char *block,
                           std::size_t &used) {
        return put_kind_changing(record_rules[code].index, q, end, block, used, every_kind);
    };
    return convert_changing_with<true, kind_copy>(p, stop_at, image, guess, put);
}

void choose_changing_step(kind_guess &guess, std::size_t taken)
{
    if (guess.by_kind) {
        guess.score = std::clamp(guess.score, -kind_guess::score_limit, kind_guess::score_limit);
        guess.by_kind = guess.score > 0;
        return;
    }
    guess.since_trial += taken;
    if (guess.since_trial >= kind_guess::trial_interval) {
        guess.since_trial = 0;
        guess.score = 0;
        guess.by_kind = true;
    }
}

record_run measure_run(const unsigned char *p, const unsigned char *end)
{
    constexpr auto steps = measure_steps(every_kind);
    return steps[record_rules[p[0]].index](p, end);
}

bool convert_records_ahead(load_reader &reader, image_writer &image, kind_guess &guess)
{
    const unsigned char *bytes;
    const std::size_t size = bytes_ahead(reader, &bytes);
    const unsigned char *p = bytes;
    const unsigned char *const end = bytes + size;
    bool over = false;
    constexpr auto steps = convert_steps(every_kind);
    while (p < end) {
        const unsigned char *const stop_at =
            static_cast<std::size_t>(end - p) > changing_slice ? p + changing_slice : end;
        const unsigned char *const from = p;
        p = guess.by_kind ? convert_changing_by_kind(p, stop_at, end, image, guess)
                          : convert_changing(p, stop_at, end, image, guess);
        choose_changing_step(guess, static_cast<std::size_t>(p - from));
        if (p == end)
            break;
        if (p >= stop_at)
            continue; // the step stopped where it was told, not at a record it leaves
        const record_rule &rule = record_rules[p[0]];
        if (rule.stops) {
            if (rule.kind.effect == record_effect::bad_record)
                report_bad_record(p[0]);
            p += rule.kind.head_size; // a code alone, which p < end holds
            over = true;
            break;
        }
        const unsigned char *const next = steps[rule.index](p, end, image);
        if (next == p)
            break; // cut by the window's end
        p = next;
    }
    take_ahead(reader, static_cast<std::size_t>(p - bytes));
    return over;
}
