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

// The count of shape_of, read in the 32 bits where it stands: where the
// rule is known when compiling, the load is of the count's own width, and
// the run loops that compare counts stay tight.
inline std::uint32_t count_of(const record_rule &rule, const unsigned char *p)
{
    return load_32(p + 1 + rule.count_shift / 8) & count_mask(rule);
}

constexpr unsigned char run_of_zeros[run_slack] = {};

// A short run, at most `short_run_copy` bytes, in one fixed-size copy,
// from the window or run_of_zeros into the image block: both have the
// spare bytes of a slack_block behind them.
inline void copy_short_run(unsigned char *to, const unsigned char *from)
{
    std::memcpy(to, from, short_run_copy);
}

// Measuring a run ---------------------------------------------------------

// The length of the record at `p` when it lies whole among the `size`
// bytes there, else 0.
inline std::size_t whole_record(const record_rule &rule, const unsigned char *p, std::size_t size)
{
    const std::size_t length = rule.head_size + shape_of(rule, p).body;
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
    const unsigned codes = rule.flags_and_span >> rule_span_shift;
    if (count_mask(rule) == 0)
        return (p <= last) & (static_cast<unsigned>(p[0] - rule.first_code) <= codes);
    return p <= last && static_cast<unsigned>(p[0] - rule.first_code) <= codes &&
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
        length = rule.head_size;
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
    if constexpr (rule.head_size == 0)
        return {&record_rules[p[0]], 0, 1}; // the end or a bad record: a code alone
    const std::size_t length = whole_record(rule, p, static_cast<std::size_t>(end - p));
    const std::uint32_t count = count_of(rule, p);
    record_run run = {&record_rules[p[0]], count, length == 0 ? 0u : 1u};
    const unsigned char *const last = end - length;
    // Most runs of a mixed load file are of one record: no call and no
    // division for them.
    if (length == 0 || !same_record(rule, count, p + length, last))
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
    const unsigned char *body = p + run.rule->head_size;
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

// `copy` bytes at `from` into `to` where `keep` is 1, else as many zeros:
// the bytes masked, with no branch, where a mixed load file would
// mispredict one.
template <std::size_t copy>
inline void copy_or_zero(unsigned char *to, const unsigned char *from, unsigned keep)
{
    const std::uint64_t mask = 0 - std::uint64_t{keep};
    for (std::size_t i = 0; i < copy; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, from + i, 8);
        word &= mask;
        std::memcpy(to + i, &word, 8);
    }
}

// The record at `p` of the kind `rule` describes, put into the image
// block at `used` when it is one the steps for changing kinds take: whole
// before `end`, adding at most the step's fixed-size copy, and not the
// first of a run of three or more of one kind and count, which the run
// loops take.
// Gives the record behind it, or nullptr where it leaves the record. A
// record's length is two loads and three operations behind the one
// before it, and that chain is what such a load file costs.
template <bool by_kind>
[[gnu::always_inline]] inline const unsigned char *
put_changing(const record_rule &rule, const unsigned char *p, const unsigned char *end,
             unsigned char *block, std::size_t &used)
{
    constexpr std::size_t copy = by_kind ? kind_copy : changing_copy;
    // The fields are read before the rule says whether they mean anything.
    const record_shape shape = shape_of(rule, p);
    if (rule.head_size == 0)
        return nullptr;
    // Within the window's spare bytes, wherever p stands.
    const unsigned char *const body = p + rule.head_size;
    if (static_cast<std::ptrdiff_t>(shape.body) > end - body || shape.added > copy)
        return nullptr;
    const unsigned char *const next = body + shape.body;
    const auto alike = [&](const unsigned char *q) {
        return static_cast<std::uint8_t>(q[0] - rule.first_code) <=
                   rule.flags_and_span >> rule_span_shift &&
               shape_of(rule, q).count == shape.count;
    };
    // A run of three or more: the run loops take it. Two alike, which a
    // mix of kinds often has, cost less here than a hand-over. A record
    // like this one has its length; both lie within the window's spare
    // bytes, wherever they stand.
    const std::ptrdiff_t length = next - p;
    if (next < end && alike(next) && end - next > length && alike(next + length))
        return nullptr;
    const bool adds_body = (rule.flags_and_span & rule_adds_body) != 0;
    if constexpr (by_kind) // the rule is known when compiling
        std::memcpy(block + used, adds_body ? body : run_of_zeros, copy);
    else // a fill's zeros are the bytes behind its head, masked
        copy_or_zero<copy>(block + used, body, adds_body);
    used += shape.added;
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
    static_cast<void>(
        ((index == kinds && (next = put_changing<true>(rule_numbered(kinds), p, end, block, used),
                             true)) ||
         ...));
    return next;
}

// The records taken from `p` up to `stop_at`, by a branch on the kind or
// with none, each code's guess scored by the first. The block is left
// with room, never full: only put_bytes writes it out.
template <bool by_kind>
[[gnu::always_inline]] inline const unsigned char *
convert_changing_with(const unsigned char *p, const unsigned char *stop_at,
                      const unsigned char *end, image_writer &image, kind_guess &guess)
{
    constexpr std::size_t copy = by_kind ? kind_copy : changing_copy;
    unsigned char *const block = image.block.bytes;
    std::size_t used = image.used;
    std::uint32_t last_code = guess.last_code;
    std::int32_t score = guess.score;
    while (p < stop_at && used < image_block_size - copy) {
        const std::uint8_t code = p[0];
        const unsigned char *const next =
            by_kind ? put_kind_changing(kinds_of_codes[code], p, end, block, used, every_kind)
                    : put_changing<false>(record_rules[code], p, end, block, used);
        if (next == nullptr)
            break;
        if constexpr (by_kind) {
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
    return convert_changing_with<false>(p, stop_at, end, image, guess);
}

[[gnu::noinline, gnu::aligned(64)]] const unsigned char *
convert_changing_by_kind(const unsigned char *p, const unsigned char *stop_at,
                         const unsigned char *end, image_writer &image, kind_guess &guess)
{
    return convert_changing_with<true>(p, stop_at, end, image, guess);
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
    return steps[kinds_of_codes[p[0]]](p, end);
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
        const std::uint8_t index = kinds_of_codes[p[0]];
        const record_kind kind = kind_numbered(index);
        if (kind.effect == record_effect::end || kind.effect == record_effect::bad_record) {
            if (kind.effect == record_effect::bad_record)
                report_bad_record(p[0]);
            p += kind.head_size; // a code alone, which p < end holds
            over = true;
            break;
        }
        const unsigned char *const next = steps[index](p, end, image);
        if (next == p)
            break; // cut by the window's end
        p = next;
    }
    take_ahead(reader, static_cast<std::size_t>(p - bytes));
    return over;
}
