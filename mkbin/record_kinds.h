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

// A record kind as the decoders use it: the count is the 32 bits at
// `count_at` masked by `count_mask`, and the bytes behind the head are the
// count masked by `body_mask`. `stops` marks the end and bad records. A
// rule is a power of two in size, so that the one for a code is found by
// a shift.
struct alignas(32) record_rule {
    record_kind kind;
    std::uint8_t index; // in load_file_records; record_kinds for bad records
    std::uint8_t count_at;
    std::uint8_t stops;
    std::uint32_t count_mask;
    std::uint32_t body_mask;
};

constexpr std::uint32_t width_mask(unsigned width)
{
    return width == 0 ? 0 : width == 4 ? 0xFFFFFFFF : (std::uint32_t{1} << 8 * width) - 1;
}

// The rule of the kind numbered `index` (see kind_numbered).
constexpr record_rule rule_numbered(std::size_t index)
{
    const record_kind kind = kind_numbered(index);
    std::uint32_t mask = width_mask(kind.count_width);
    if (kind.effect == record_effect::zeros)
        mask &= 0xFFFF;
    const bool stops = kind.effect == record_effect::end || kind.effect == record_effect::bad_record;
    return {kind,
            static_cast<std::uint8_t>(index),
            static_cast<std::uint8_t>(kind.head_size - kind.count_width),
            stops,
            mask,
            kind.effect == record_effect::zeros ? 0 : mask};
}

constexpr std::array<record_rule, 256> make_record_rules()
{
    std::array<record_rule, 256> rules{};
    for (record_rule &rule : rules) // std::fill is no constexpr in C++17
        rule = rule_numbered(record_kinds); // cppcheck-suppress useStlAlgorithm
    for (std::size_t i = 0; i < record_kinds; i++) {
        const record_kind &kind = load_file_records[i];
        for (unsigned code = kind.first_code; code <= kind.last_code; code++)
            rules[code] = rule_numbered(i);
    }
    return rules;
}

// The rule of each code.
inline constexpr std::array<record_rule, 256> record_rules = make_record_rules();
static_assert(sizeof(record_rule) == 32, "a rule is half a cache line");

#endif
