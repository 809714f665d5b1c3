// The load file's record kinds: the one list of them, and the rule for
// each code that every decoder reads.
#ifndef MKBIN_MKBIN_RECORD_KINDS_H
#define MKBIN_MKBIN_RECORD_KINDS_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>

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

// The load file's records; every other code is a bad record. A kind added
// here is read by every decoder, and has a run loop of its own.
inline constexpr record_kind load_file_records[] = {
    {5, 5, 1, 0, record_effect::end},       // end
    {7, 7, 6, 1, record_effect::nothing},   // skip: 32-bit value, 8-bit count, block
    {10, 10, 5, 2, record_effect::bytes},   // data: 16-bit word, 16-bit count, bytes
    {15, 15, 7, 4, record_effect::zeros},   // fill: 16-bit word, 32-bit count
    {22, 24, 5, 0, record_effect::nothing}, // value: 32-bit value
    {25, 25, 9, 2, record_effect::nothing}, // skip: word, value, 16-bit count, block
};

inline constexpr std::size_t record_kinds = std::size(load_file_records);

// The largest count of a data or skip record: one read of a block holds it.
constexpr std::size_t largest_count = 0xFFFF;

// What a kind may be, checked where the table stands, so that a kind the
// decoders can't read alike does not compile. The widths a field is read
// in, as read_count reads them.
constexpr bool counts_have_widths_read()
{
    // std::all_of is no constexpr in C++17
    for (const record_kind &kind : load_file_records)
        if (kind.count_width != 0 && kind.count_width != 1 && kind.count_width != 2 &&
            kind.count_width != 4) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(counts_have_widths_read(), "a count is 0, 1, 2 or 4 bytes wide");

// The count is the head's last field, behind the code.
constexpr bool heads_hold_their_counts()
{
    for (const record_kind &kind : load_file_records)
        if (kind.head_size < 1 + kind.count_width) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(heads_hold_their_counts(), "a head holds the code and its count");

// The count is found by shifting the eight bytes behind the code; a shift
// of 64 bits or more is undefined.
constexpr bool counts_within_a_word()
{
    for (const record_kind &kind : load_file_records)
        if (kind.head_size - kind.count_width - 1 >= 8) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(counts_within_a_word(), "a count ends within the eight bytes behind its code");

// The bytes behind a head are read in one block, and skipped the same
// from a file and from a pipe, only where their count fits largest_count;
// of a fill's count only the low 16 bits count, whatever its width.
constexpr bool counts_fit_their_effects()
{
    for (const record_kind &kind : load_file_records) {
        const bool ends = kind.effect == record_effect::end || kind.effect == record_effect::bad_record;
        if (ends && (kind.count_width != 0 || kind.head_size != 1))
            return false;
        if (kind.effect != record_effect::zeros && kind.count_width > 2)
            return false;
    }
    return true;
}
static_assert(counts_fit_their_effects(),
              "a data or skip record's count is at most 16 bits, and an end is a code alone");

// The step for changing kinds reads a record's fields in the eight bytes
// behind its code.
constexpr bool heads_within_nine_bytes()
{
    for (const record_kind &kind : load_file_records)
        if (kind.head_size > 9) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(heads_within_nine_bytes(), "a record's head is at most nine bytes");

// Each code has one kind, and 255, which a failed read gives, has none:
// a load file that ends early ends at a bad record.
constexpr bool codes_apart()
{
    for (std::size_t i = 0; i < std::size(load_file_records); i++) {
        const record_kind &kind = load_file_records[i];
        if (kind.first_code > kind.last_code || kind.last_code == 0xFF)
            return false;
        for (std::size_t j = i + 1; j < std::size(load_file_records); j++)
            if (kind.first_code <= load_file_records[j].last_code &&
                load_file_records[j].first_code <= kind.last_code)
                return false;
    }
    return true;
}
static_assert(codes_apart(), "the kinds' codes do not overlap, and 255 is no kind's");

inline constexpr record_kind bad_record_kind = {0, 255, 1, 0, record_effect::bad_record};

// The kind numbered `index` in load_file_records; the number past them
// stands for bad records.
constexpr record_kind kind_numbered(std::size_t index)
{
    return index < record_kinds ? load_file_records[index] : bad_record_kind;
}

// The kind numbered `index` of each code.
constexpr std::array<std::uint8_t, 256> make_kinds_of_codes()
{
    std::array<std::uint8_t, 256> kinds{};
    for (std::uint8_t &kind : kinds) // std::fill is no constexpr in C++17
        kind = static_cast<std::uint8_t>(record_kinds); // cppcheck-suppress useStlAlgorithm
    for (std::size_t i = 0; i < record_kinds; i++) {
        const record_kind &kind = load_file_records[i];
        for (unsigned code = kind.first_code; code <= kind.last_code; code++)
            kinds[code] = static_cast<std::uint8_t>(i);
    }
    return kinds;
}

inline constexpr std::array<std::uint8_t, 256> kinds_of_codes = make_kinds_of_codes();

// A record kind as the decoders read it, made from its row of the table:
// eight bytes, so that the rule of a code is found by a scaled index and
// its load waits for nothing but the code. The count is the eight bytes
// behind the code shifted right by `count_shift`; of its low 16 bits,
// `body_mask` gives the bytes behind the head and `added_mask` the bytes
// the record adds. `flags_and_span` holds rule_adds_body, and above
// rule_span_shift the count of its kind's codes past `first_code`. The
// end and bad records, which stop the conversion, have a head size of 0
// here: the decoders that read rules leave them to the code that stops.
struct alignas(8) record_rule {
    std::uint8_t head_size; // bytes, code included; 0 where the record stops
    std::uint8_t count_shift;
    std::uint8_t flags_and_span;
    std::uint8_t first_code;
    std::uint16_t body_mask;
    std::uint16_t added_mask;
};

constexpr std::uint8_t rule_adds_body = 1;
constexpr unsigned rule_span_shift = 1;

// A kind's codes, past its first, fit above rule_span_shift.
constexpr bool spans_fit_their_rules()
{
    for (const record_kind &kind : load_file_records)
        if (kind.last_code - kind.first_code >= 1 << (8 - rule_span_shift)) // cppcheck-suppress useStlAlgorithm
            return false;
    return true;
}
static_assert(spans_fit_their_rules(), "a kind has at most 128 codes");

constexpr std::uint32_t width_mask(unsigned width)
{
    return width == 0 ? 0 : width == 4 ? 0xFFFFFFFF : (std::uint32_t{1} << 8 * width) - 1;
}

// The rule of the kind numbered `index` (see kind_numbered). Of every
// count only the low 16 bits count (counts_fit_their_effects).
constexpr record_rule rule_numbered(std::size_t index)
{
    const record_kind kind = kind_numbered(index);
    const auto mask = static_cast<std::uint16_t>(width_mask(kind.count_width) & 0xFFFF);
    const bool stops =
        kind.effect == record_effect::end || kind.effect == record_effect::bad_record;
    const bool adds_body = kind.effect == record_effect::bytes;
    const bool adds_count = adds_body || kind.effect == record_effect::zeros;
    const unsigned span = stops ? 0 : kind.last_code - kind.first_code;
    return {static_cast<std::uint8_t>(stops ? 0 : kind.head_size),
            static_cast<std::uint8_t>(8 * (kind.head_size - kind.count_width - 1)),
            static_cast<std::uint8_t>(span << rule_span_shift | (adds_body ? rule_adds_body : 0)),
            kind.first_code,
            static_cast<std::uint16_t>(kind.effect == record_effect::zeros ? 0 : mask),
            static_cast<std::uint16_t>(adds_count ? mask : 0)};
}

constexpr std::array<record_rule, 256> make_record_rules()
{
    std::array<record_rule, 256> rules{};
    for (std::size_t code = 0; code < rules.size(); code++)
        rules[code] = rule_numbered(kinds_of_codes[code]);
    return rules;
}

// The rule of each code.
inline constexpr std::array<record_rule, 256> record_rules = make_record_rules();
static_assert(sizeof(record_rule) == 8, "a code's rule is found by a scaled index");

// The bits of a rule's count that set the record's length or what it adds.
constexpr std::uint16_t count_mask(const record_rule &rule)
{
    return rule.body_mask | rule.added_mask;
}

#endif
