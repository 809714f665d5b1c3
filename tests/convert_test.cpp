#include "load_file.h"

#include "load_file_cases.h"
#include "test_support.h"
#include "valid_codes.h"

#include <algorithm>
#include <iterator>
#include <tuple>
#include <vector>

namespace {

struct Conversion {
    std::string image;
    std::string out;
    long position; // where the load file was left
};

Conversion convert(const std::string &load_file)
{
    std::FILE *in = stream_of(load_file);
    std::FILE *out = std::tmpfile();
    std::string name = "unused";
    Conversion result;
    result.out = stdout_of([&] { convert_records(in, out, name); });
    result.position = std::ftell(in);
    result.image = contents_of(out);
    std::fclose(in);
    std::fclose(out);
    return result;
}

class Conversions : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, ImageAndMessages)
{
    const ConversionCase &c = GetParam();
    Conversion result = convert(from_hex(c.load_file));
    EXPECT_TRUE(to_hex(result.image) == c.image) << c.what << ": " << to_hex(result.image.substr(0, 16));
    EXPECT_TRUE(result.out == c.out) << c.what << ": " << result.out.substr(0, 200);
}

INSTANTIATE_TEST_SUITE_P(Cases, Conversions,
                         testing::ValuesIn(conversion_cases),
                         name_of_what<ConversionCase>);

// What a record is, as every decoder that reads records where they stand
// reads it: its body behind the head, its count and what it adds. The
// spare bytes behind the record are zero, or other records' bytes.
struct ShapeCase {
    const char *what;
    const char *record; // hex, then whatever follows it
    unsigned head;      // its head's size in its rule; 0 for the end and bad records
    std::uint64_t body, count, added;
};

const ShapeCase shape_cases[] = {
    {"data of two bytes", "0A 34 12 02 00 41 42", 5, 2, 2, 2},
    {"data of the largest count", "0A 00 00 FF FF", 5, 0xFFFF, 0xFFFF, 0xFFFF},
    {"a fill counts its low 16 bits", "0F 00 00 03 00 01 00", 7, 0, 3, 3},
    {"a fill of 2^16 zeros adds none", "0F 00 00 00 00 01 00", 7, 0, 0, 0},
    {"a byte-counted skip", "07 FF FF FF FF 02 AA BB", 6, 2, 2, 0},
    {"a word-counted skip", "19 FF FF FF FF FF FF 02 01", 9, 0x102, 0x102, 0},
    {"a value of every code has no count", "17 FF FF FF FF | 0A 00 00 02 00", 5, 0, 0, 0},
    {"the end record", "05 | 0A 00 00 02 00", 0, 0, 0, 0},
    {"a bad record", "06 | 0A 00 00 02 00", 0, 0, 0, 0},
};

class RecordShapes : public testing::TestWithParam<ShapeCase> {};

TEST_P(RecordShapes, AreReadByTheRuleOfTheirCode)
{
    const ShapeCase &c = GetParam();
    std::string bytes = from_hex(c.record);
    bytes.resize(bytes.size() + run_slack);
    const auto *p = reinterpret_cast<const unsigned char *>(bytes.data());
    const record_rule &rule = record_rules[p[0]];
    const record_shape shape = shape_of(rule, p);
    EXPECT_EQ(rule.head_size, c.head);
    EXPECT_EQ(shape.body, c.body);
    EXPECT_EQ(shape.count, c.count);
    EXPECT_EQ(shape.added, c.added);
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordShapes, testing::ValuesIn(shape_cases), name_of_what<ShapeCase>);

// The run at the start of `hex`, measured as in a window: with spare
// bytes, zero, behind.
record_run measured(const std::string &hex)
{
    const std::string bytes = from_hex(hex);
    std::vector<unsigned char> window(bytes.begin(), bytes.end());
    window.resize(bytes.size() + run_slack);
    return measure_run(window.data(), window.data() + bytes.size());
}

struct RunCase {
    const char *what;
    const char *bytes;
    unsigned code; // whose rule the run has
    std::uint32_t count; // of a record that lies whole
    std::uint32_t records;
};

const RunCase run_cases[] = {
    {"data records of one count", "0A 00 00 01 00 41 | 0A 01 00 01 00 42 | 0A 02 00 01 00 43", 10, 1, 3},
    {"data records of another count next", "0A 00 00 01 00 41 | 0A 00 00 02 00 42 43", 10, 1, 1},
    {"a data record then a fill record", "0A 00 00 01 00 41 | 0F 00 00 01 00 00 00", 10, 1, 1},
    {"data records without bytes", "0A 00 00 00 00 | 0A 00 00 00 00", 10, 0, 2},
    {"a record whose head is cut", "0A 00 00 01", 10, 1, 0},
    {"a record whose bytes are cut", "0A 00 00 03 00 41 42", 10, 3, 0},
    {"a run up to a cut record", "0A 00 00 01 00 41 | 0A 00 00 01 00 42 | 0A 00", 10, 1, 2},
    {"fill records whose counts differ above 16 bits",
     "0F 00 00 02 00 00 00 | 0F 00 00 02 00 01 00 | 0F 00 00 02 00 00 80", 15, 2, 3},
    {"value records of every code", "16 01 02 03 04 | 17 01 02 03 04 | 18 01 02 03 04", 22, 0, 3},
    {"byte-counted skips of one count", "07 00 00 00 00 01 AA | 07 01 01 01 01 01 BB", 7, 1, 2},
    {"word-counted skips of one count", "19 00 00 00 00 00 00 01 00 AA | 19 00 00 00 00 00 00 01 00 BB", 25, 1, 2},
    {"word-counted skips of counts 256 apart",
     "19 00 00 00 00 00 00 01 00 AA | 19 00 00 00 00 00 00 01 01", 25, 1, 1},
    {"the end record", "05 | 05", 5, 0, 1},
    {"a bad record", "FF | FF", 255, 0, 1},
};

class Runs : public testing::TestWithParam<RunCase> {};

TEST_P(Runs, AreMeasured)
{
    const RunCase &c = GetParam();
    const record_run run = measured(c.bytes);
    EXPECT_EQ(run.rule, &record_rules[c.code]) << c.what;
    if (c.records > 0) {
        EXPECT_EQ(run.count, c.count) << c.what;
    }
    EXPECT_EQ(run.records, c.records) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Runs, testing::ValuesIn(run_cases), name_of_what<RunCase>);

// The two steps for records whose kind changes at every record, called
// where they stand, as in the window: where they stop, and what they put.
struct ChangingStep {
    const char *what;
    const unsigned char *(*step)(const unsigned char *, const unsigned char *,
                                 const unsigned char *, image_writer &, kind_guess &);
    std::size_t copy; // the most a record may add
};

const ChangingStep changing_steps[] = {
    {"branch free", convert_changing, changing_copy},
    {"by kind", convert_changing_by_kind, kind_copy},
};

struct Stepped {
    std::size_t stop;
    std::string image; // hex
    std::size_t used;
};

// `hex` through `step`, with spare zero bytes behind it, into an image
// block of which `used` bytes are taken.
Stepped stepped(const ChangingStep &step, const std::string &hex, std::size_t used = 0)
{
    const std::string bytes = from_hex(hex);
    std::vector<unsigned char> window(bytes.begin(), bytes.end());
    window.resize(bytes.size() + run_slack);
    image_writer image;
    image.used = used;
    kind_guess guess;
    const unsigned char *const end = window.data() + bytes.size();
    const unsigned char *stop = step.step(window.data(), end, end, image, guess);
    return {static_cast<std::size_t>(stop - window.data()),
            to_hex(std::string(reinterpret_cast<const char *>(image.block.bytes) + used, image.used - used)),
            image.used};
}

struct ChangingCase {
    const char *what;
    const char *records; // hex
    std::size_t stop;    // where both steps stop
    const char *image;   // hex, what they put
};

const ChangingCase changing_cases[] = {
    {"every kind in turn up to the end",
     "0A 00 00 02 00 41 42 | 0F 00 00 03 00 00 00 | 16 01 02 03 04 | 07 00 00 00 00 01 AA |"
     " 19 00 00 00 00 00 00 01 00 BB | 0A 00 00 01 00 43 | 05",
     42, "41 42 00 00 00 43"},
    {"a run of one kind and count", "0A 00 00 01 00 41 | 0A 00 00 01 00 42 | 0A 00 00 01 00 43", 0, ""},
    {"a record before a run",
     "0F 00 00 01 00 00 00 | 0A 00 00 01 00 41 | 0A 00 00 01 00 42 | 0A 00 00 01 00 43", 7, "00"},
    {"records of one kind, other counts", "0A 00 00 01 00 41 | 0A 00 00 02 00 42 43", 13, "41 42 43"},
    {"fills whose counts differ above 16 bits",
     "0F 00 00 02 00 00 00 | 0F 00 00 02 00 01 00 | 0F 00 00 02 00 00 01 | 05", 0, ""},
    {"two records of one kind and count", "0A 00 00 01 00 41 | 0A 00 00 01 00 42 | 05", 12, "41 42"},
    {"two of a kind, then a third of another count",
     "0F 00 00 02 00 00 00 | 0F 00 00 02 00 00 00 | 0F 00 00 03 00 00 00 | 05", 21, "00 00 00 00 00 00 00"},
    {"values of every code, one run",
     "0F 00 00 01 00 00 00 | 16 01 02 03 04 | 17 01 02 03 04 | 18 01 02 03 04 | 05", 7, "00"},
    {"skips of one count, other values",
     "07 00 00 00 00 01 AA | 07 01 01 01 01 01 BB | 07 02 02 02 02 01 CC | 05", 0, ""},
    {"a record cut by the end", "16 01 02 03 04 | 0A 00 00 03 00 41", 5, ""},
    {"a head cut by the end", "16 01 02 03 04 | 0F 00 00", 5, ""},
    {"a bad record", "0A 00 00 01 00 41 | 06 | 0A 00 00 01 00 42", 6, "41"},
};

void PrintTo(const ChangingCase &c, std::ostream *os) { *os << c.what; }
void PrintTo(const ChangingStep &s, std::ostream *os) { *os << s.what; }

class ChangingKinds : public testing::TestWithParam<std::tuple<ChangingCase, ChangingStep>> {};

TEST_P(ChangingKinds, StopWhereOthersTakeOver)
{
    const auto &[c, step] = GetParam();
    const Stepped got = stepped(step, c.records);
    EXPECT_EQ(got.stop, c.stop);
    EXPECT_EQ(got.image, c.image);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangingKinds, testing::Combine(testing::ValuesIn(changing_cases), testing::ValuesIn(changing_steps)),
    [](const testing::TestParamInfo<std::tuple<ChangingCase, ChangingStep>> &info) {
        return test_name(std::string(std::get<0>(info.param).what) + ", " + std::get<1>(info.param).what);
    });

class ChangingSteps : public testing::TestWithParam<ChangingStep> {};

// A data or fill record takes a fixed-size copy of the step's size: the
// step takes one that adds as much, and leaves one that adds a byte more.
TEST_P(ChangingSteps, TakeRecordsThatFitTheirCopy)
{
    const ChangingStep &step = GetParam();
    for (std::size_t added : {changing_copy, changing_copy + 1, kind_copy, kind_copy + 1}) {
        const std::string count = to_hex(std::string{static_cast<char>(added), '\0'});
        std::string bytes;
        for (std::size_t i = 0; i < added; i++)
            bytes += static_cast<char>(0x80 + i);
        const bool taken = added <= step.copy;
        const std::string value = "16 01 02 03 04 | ";
        const Stepped data = stepped(step, value + "0A 00 00 " + count + to_hex(bytes) + "| 05");
        EXPECT_EQ(data.stop, taken ? 10 + added : 5) << added;
        EXPECT_EQ(data.image, taken ? to_hex(bytes) : "") << added;
        const Stepped fill = stepped(step, value + "0F 00 00 " + count + "00 00 | 05");
        EXPECT_EQ(fill.stop, taken ? 12u : 5u) << added;
        EXPECT_EQ(fill.image, taken ? to_hex(std::string(added, '\0')) : "") << added;
    }
}

// The step leaves the image block with room for its fixed-size copy: it
// stops where a record would take it past that.
TEST_P(ChangingSteps, LeaveTheBlockWithRoom)
{
    const ChangingStep &step = GetParam();
    const Stepped got = stepped(step, "0A 00 00 01 00 41 | 0F 00 00 01 00 00 00 | 05",
                                image_block_size - step.copy - 1);
    EXPECT_EQ(got.stop, 6u);
    EXPECT_EQ(got.used, image_block_size - step.copy);
}

// Both stop at the first record at or past where they are told to stop.
TEST_P(ChangingSteps, StopWhereTheyAreTold)
{
    const ChangingStep &step = GetParam();
    const std::string bytes = from_hex("0A 00 00 01 00 41 | 0F 00 00 01 00 00 00 | 16 01 02 03 04 | 05");
    std::vector<unsigned char> window(bytes.begin(), bytes.end());
    window.resize(bytes.size() + run_slack);
    const unsigned char *const end = window.data() + bytes.size();
    for (std::size_t stop_at : {0, 1, 6, 7, 13}) {
        image_writer image;
        kind_guess guess;
        const unsigned char *stop = step.step(window.data(), window.data() + stop_at, end, image, guess);
        const std::size_t expected = stop_at == 0 ? 0 : stop_at <= 6 ? 6 : 13;
        EXPECT_EQ(static_cast<std::size_t>(stop - window.data()), expected) << stop_at;
    }
}

INSTANTIATE_TEST_SUITE_P(Steps, ChangingSteps, testing::ValuesIn(changing_steps),
                         name_of_what<ChangingStep>);

// The step by kind scores the guess of each record it takes; the choice
// follows the score, and the step with no branch on the kind tries the
// other after every trial_interval bytes.
TEST(KindGuess, ARegularTurnOfKindsIsTakenByKind)
{
    std::string hex;
    for (int i = 0; i < 40; i++)
        hex += "0A 00 00 01 00 41 | 0F 00 00 02 00 00 00 | 16 01 02 03 04 | ";
    const std::string bytes = from_hex(hex + "05");
    std::vector<unsigned char> window(bytes.begin(), bytes.end());
    window.resize(bytes.size() + run_slack);
    image_writer image;
    kind_guess guess;
    guess.by_kind = true;
    const unsigned char *const end = window.data() + bytes.size();
    convert_changing_by_kind(window.data(), end, end, image, guess);
    // Four guesses fail while the turn is learnt, then every one holds.
    EXPECT_EQ(guess.score, 4 * 116 - 3 * 120);
    choose_changing_step(guess, 0);
    EXPECT_TRUE(guess.by_kind);
}

TEST(KindGuess, TheChoiceFollowsTheScore)
{
    kind_guess guess;
    EXPECT_FALSE(guess.by_kind);
    choose_changing_step(guess, 0); // a trial first
    EXPECT_TRUE(guess.by_kind);
    EXPECT_EQ(guess.since_trial, 0u);
    choose_changing_step(guess, 100); // 0, where three in four hold, is not enough
    EXPECT_FALSE(guess.by_kind);
    guess.by_kind = true;
    guess.score = -1;
    choose_changing_step(guess, 100);
    EXPECT_FALSE(guess.by_kind);
    choose_changing_step(guess, kind_guess::trial_interval - 1);
    EXPECT_FALSE(guess.by_kind);
    choose_changing_step(guess, 1);
    EXPECT_TRUE(guess.by_kind);
    guess.score = 5 * kind_guess::score_limit;
    choose_changing_step(guess, 0);
    EXPECT_EQ(guess.score, kind_guess::score_limit);
    EXPECT_TRUE(guess.by_kind);
    guess.score = -5 * kind_guess::score_limit;
    choose_changing_step(guess, 0);
    EXPECT_EQ(guess.score, -kind_guess::score_limit);
    EXPECT_FALSE(guess.by_kind);
}

// Records whose kinds turn regularly, then at random, then regularly
// again, over more than a trial_interval, with runs among them and data
// and fills around both copies' sizes: the steps chosen on the way give
// the image the byte-at-a-time reading gives.
TEST(Conversion, TheStepsChosenGiveTheImageOfThePlainReading)
{
    std::uint64_t state = 0x9E3779B97F4A7C15u;
    const auto below = [&state](unsigned limit) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return static_cast<unsigned>(state >> 20) % limit;
    };
    const auto record = [&below](unsigned kind, unsigned size) {
        const std::string count{static_cast<char>(size), static_cast<char>(size >> 8)};
        std::string body;
        for (unsigned i = 0; i < size; i++)
            body += static_cast<char>(below(256));
        switch (kind) {
        case 0:
            return from_hex("0A 00 00") + count + body;
        case 1:
            return from_hex("0F 00 00") + count + from_hex("00 00");
        case 2:
            return std::string(1, static_cast<char>(22 + below(3))) + from_hex("01 02 03 04");
        case 3:
            return from_hex("07 00 00 00 00") + count.substr(0, 1) + body.substr(0, size & 0xFF);
        default:
            return from_hex("19 00 00 00 00 00 00") + count + body;
        }
    };
    const std::size_t stretches[] = {kind_guess::trial_interval / 4, kind_guess::trial_interval * 5 / 4,
                                     kind_guess::trial_interval / 2};
    std::string load_file = from_hex("00 00");
    for (std::size_t i = 0; i < std::size(stretches); i++) {
        const bool regular = i % 2 == 0;
        const std::size_t goal = load_file.size() + stretches[i];
        for (unsigned n = 0; load_file.size() < goal; n++) {
            const unsigned kind = regular ? n % 5 : below(5);
            const unsigned size = below(8) == 0 ? kind_copy - 2 + below(5) : 1 + below(changing_copy + 2);
            const std::string one = record(kind, size);
            load_file += below(50) == 0 ? one + one + one : one;
        }
    }
    load_file += from_hex("05");
    std::FILE *pipe = scripted_stream_of(load_file, {}, false);
    std::FILE *plain_out = std::tmpfile();
    std::string name;
    const std::string plain_messages = stdout_of([&] { convert_records(pipe, plain_out, name); });
    const std::string plain = contents_of(plain_out);
    std::fclose(pipe);
    std::fclose(plain_out);
    const Conversion result = convert(load_file);
    EXPECT_EQ(plain_messages, "");
    EXPECT_EQ(result.out, "");
    EXPECT_GT(plain.size(), kind_guess::trial_interval / 2);
    EXPECT_TRUE(result.image == plain) << "the images differ first at "
                                       << std::mismatch(result.image.begin(), result.image.end(),
                                                        plain.begin(), plain.end()).first - result.image.begin();
}

TEST(Conversion, EveryInvalidCodeIsABadRecord)
{
    for (int code = 0; code < 256; code++) {
        if (is_valid_code(code))
            continue;
        std::string load_file = from_hex("00 00 0A 00 00 01 00 41");
        load_file += static_cast<char>(code);
        load_file += from_hex("0A 00 00 01 00 42 05");
        Conversion result = convert(load_file);
        const std::string where = " (a kind added to the table of kinds is added to tests/valid_codes.h too)";
        EXPECT_EQ(to_hex(result.image), "41") << code << where;
        EXPECT_EQ(result.out, bad_record(code)) << code << where;
        EXPECT_EQ(result.position, 9) << "read behind bad code " << code << where;
    }
}

TEST(Conversion, NothingBehindTheEndRecordIsRead)
{
    Conversion result = convert(from_hex("00 00 | 05 | 06 07 FF"));
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.position, 3);
}

TEST(Conversion, CountsWithTheTopBitSet)
{
    std::string data(0x8001, '\x5A');
    std::string load_file = from_hex("00 00 0A 00 00 01 80") + data +
                            from_hex("0F 00 00 00 80 00 00 | 05");
    Conversion result = convert(load_file);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.image, data + std::string(0x8000, '\0'));
}

TEST(Conversion, LargestRecordsAtEveryOffsetWithinTheBuffer)
{
    std::string load_file = from_hex("00 00");
    std::string image;
    for (int i = 0; i < 8; i++) {
        std::string data(0xFFFF, static_cast<char>(i));
        data[0] = 'A';
        load_file += from_hex("0A 00 00 FF FF") + data;
        load_file += from_hex("07 00 00 00 00 03 01 02 03");
        image += data;
    }
    load_file += from_hex("05");
    Conversion result = convert(load_file);
    EXPECT_EQ(result.out, "");
    EXPECT_TRUE(result.image == image);
}

TEST(Conversion, ReadErrorInsideDataThenReadsSucceedAgain)
{
    // The host fails one read in the middle of the data bytes: that byte
    // reads as FF with its message, and the conversion goes on with the
    // bytes the host yields after it.
    const std::string load_file =
        from_hex("00 00 | 0A 00 00 04 00 41 42 43 | 05");
    std::FILE *in = flaky_stream_of(load_file, 8);
    std::FILE *out = std::tmpfile();
    std::string name;
    std::string messages = stdout_of([&] { convert_records(in, out, name); });
    EXPECT_EQ(to_hex(contents_of(out)), "41 FF 42 43");
    EXPECT_EQ(messages, read_errors(1));
    EXPECT_TRUE(std::ferror(in));
    std::fclose(in);
    std::fclose(out);
}

// Host reads that deliver nothing or fail at chosen points and then succeed
// again, as a terminal or a growing file gives them: each costs one FF with
// its message, and the conversion goes on with the bytes that follow.
struct RetryCase {
    const char *what;
    const char *load_file; // hex
    std::vector<ReadFault> faults;
    std::string image;     // hex
    std::string out;
    bool host_error = false; // still on record for the frame afterwards
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.what; }

const RetryCase retry_cases[] = {
    {"nothing inside data bytes", "00 00 | 0A 00 00 04 00 41 42 43 | 05",
     {{8, ReadFault::nothing}}, "41 FF 42 43", read_errors(1)},
    {"the very first read", "00 00 | 0A 00 00 01 00 41 | 05",
     {{0, ReadFault::nothing}}, "", read_errors(1) + bad_record(0)},
    {"a record code", "00 00 | 0A 00 00 01 00 41 | 05 | 0A",
     {{8, ReadFault::error}}, "41", read_errors(1) + bad_record(255), true},
    {"the high byte of a data count", "00 00 | 0A 00 00 02 00 41 42 43 | 05",
     {{6, ReadFault::nothing}}, to_hex(from_hex("00 41 42 43 05") + std::string(0xFF02 - 5, '\xFF')),
     read_errors(1 + 0xFF02 - 5 + 1) + bad_record(255)},
    {"a fill count", "00 00 | 0F 00 00 03 00 | 05",
     {{7, ReadFault::nothing}, {7, ReadFault::error}}, "00 00 00", read_errors(2), true},
    {"a host error, then a read of nothing", "00 00 | 0A 00 00 03 00 41 42 | 05",
     {{7, ReadFault::error}, {7, ReadFault::nothing}}, "FF FF 41", read_errors(2) + bad_record(66), true},
    {"a host error inside data bytes", "00 00 | 0A 00 00 02 00 41 42 | 05",
     {{8, ReadFault::error}}, "41 FF", read_errors(1) + bad_record(66), true},
    {"a skipped block and a value", "00 00 | 07 01 02 03 04 02 AA | 16 01 02 03 | 05",
     {{8, ReadFault::nothing}, {11, ReadFault::nothing}}, "", read_errors(2)},
    // The read after the failed one delivers the rest, and the block read
    // takes the last byte it needs from there too.
    {"a host error three bytes before the data's end",
     "00 00 | 0A 00 00 0A 00 51 52 53 54 55 56 57 58 59 5A",
     {{14, ReadFault::error}}, "51 52 53 54 55 56 57 FF 58 59", read_errors(1) + bad_record(90), true},
    {"failures in two records of a run", "00 00 | 0A 00 00 03 00 11 22 | 0A 00 00 04 00 33 44 | 05",
     {{8, ReadFault::nothing}, {15, ReadFault::nothing}, {15, ReadFault::error}},
     "11 FF 22 33 FF FF 44", read_errors(3), true},
};

class ConversionRetries : public testing::TestWithParam<RetryCase> {};

TEST_P(ConversionRetries, GoOnWithTheBytesThatFollow)
{
    const RetryCase &c = GetParam();
    for (bool seekable : {false, true}) {
        std::FILE *in = scripted_stream_of(from_hex(c.load_file), c.faults, seekable);
        std::FILE *out = std::tmpfile();
        std::string name;
        std::string messages = stdout_of([&] { convert_records(in, out, name); });
        EXPECT_EQ(to_hex(contents_of(out)), c.image) << (seekable ? "seekable" : "pipe");
        EXPECT_TRUE(messages == c.out) << (seekable ? "seekable" : "pipe");
        EXPECT_EQ(std::ferror(in) != 0, c.host_error) << (seekable ? "seekable" : "pipe");
        std::fclose(in);
        std::fclose(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionRetries, testing::ValuesIn(retry_cases),
                         name_of_what<RetryCase>);

// The same host error three bytes before the data's end, where a whole
// window of bytes follows: the read after the failed one fills the window,
// and the block read takes its last byte from there, not from a window
// filled again.
TEST(Conversion, AFailedReadThenAWholeWindowBehindIt)
{
    const std::string load_file = from_hex("00 00 | 0A 00 00 0A 00 51 52 53 54 55 56 57 58 59 5A") +
                                  std::string(window_size, 'Q');
    for (bool seekable : {false, true}) {
        std::FILE *in = scripted_stream_of(load_file, {{14, ReadFault::error}}, seekable);
        std::FILE *out = std::tmpfile();
        std::string name;
        std::string messages = stdout_of([&] { convert_records(in, out, name); });
        EXPECT_EQ(to_hex(contents_of(out)), "51 52 53 54 55 56 57 FF 58 59") << (seekable ? "seekable" : "pipe");
        EXPECT_EQ(messages, read_errors(1) + bad_record(90)) << (seekable ? "seekable" : "pipe");
        std::fclose(in);
        std::fclose(out);
    }
}

// Reading ahead may meet a host read error behind the end record, where
// byte-at-a-time reading never goes: it is not the conversion's, and the
// stream is left just behind the end record.
TEST(Conversion, ReadErrorOnlyBehindTheEndRecordIsNotOnRecord)
{
    for (bool seekable : {false, true}) {
        std::FILE *in = scripted_stream_of(from_hex("00 00 | 0A 00 00 01 00 41 | 05 | 99 99"),
                                           {{10, ReadFault::error}}, seekable);
        std::FILE *out = std::tmpfile();
        std::string name;
        std::string messages = stdout_of([&] { convert_records(in, out, name); });
        EXPECT_EQ(to_hex(contents_of(out)), "41");
        EXPECT_EQ(messages, "");
        EXPECT_FALSE(std::ferror(in)) << (seekable ? "seekable" : "pipe");
        if (seekable) {
            EXPECT_EQ(std::ftell(in), 9);
        }
        std::fclose(in);
        std::fclose(out);
    }
}

// A load file that reaches `offset` with data records of known bytes,
// whose image is added to `image`.
std::string lead_to(std::size_t offset, std::string &image)
{
    std::string load_file = from_hex("00 00");
    std::size_t left = offset - 2;
    for (char fill = 'a'; left > 0; fill++) {
        std::size_t n = std::min<std::size_t>(0xFFFF, left - 5);
        if (left - 5 - n > 0 && left - 5 - n < 5)
            n -= 5; // leave room for one more record
        load_file += from_hex("0A 00 00") + static_cast<char>(n & 0xFF) +
                     static_cast<char>(n >> 8) + std::string(n, fill);
        image += std::string(n, fill);
        left -= 5 + n;
    }
    return load_file;
}

// Records of every kind cut by the end of a block read ahead, at every
// offset around it.
TEST(Conversion, RecordsAcrossTheEndOfABlockReadAhead)
{
    const std::string records = from_hex(
        "0A 00 00 03 00 41 42 43 | 07 01 02 03 04 02 AA BB | 0F 00 00 02 00 00 00 |"
        " 16 01 02 03 04 | 19 01 00 02 00 00 00 03 00 01 02 03 | 0A 00 00 01 00 44");
    // The records start `shift` bytes before the window's end, whatever
    // its size, so that it falls at every offset of their first 48 bytes.
    for (std::size_t shift = 1; shift <= 48 && shift + 7 <= window_size; shift++) {
        std::string image;
        std::string load_file = lead_to(window_size - shift, image);
        for (int i = 0; i < 3; i++)
            load_file += records;
        load_file += from_hex("05");
        for (int i = 0; i < 3; i++)
            image += from_hex("41 42 43 00 00 44");
        Conversion result = convert(load_file);
        EXPECT_EQ(result.out, "") << shift;
        EXPECT_TRUE(result.image == image) << shift;
        EXPECT_EQ(result.position, static_cast<long>(load_file.size())) << shift;
    }
}

// Records as the reading ahead meets them: every kind alone, in runs of
// equal and of different lengths, and followed by other bytes. Each stands
// whole in the window and is cut by the window's end at every offset.
struct WindowCase {
    const char *what;
    const char *records; // hex
    std::string image;   // hex
    std::string out;
    long stop = -1; // where reading stops within the records; -1: behind them
};

void PrintTo(const WindowCase &c, std::ostream *os) { *os << c.what; }

const WindowCase window_cases[] = {
    {"short data", "0A 00 00 03 00 41 42 43", "41 42 43", ""},
    {"empty data", "0A 00 00 00 00", "", ""},
    {"data longer than a short run",
     "0A 00 00 12 00 00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11",
     "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11", ""},
    {"data of equal lengths", "0A 00 00 02 00 41 42 | 0A 01 00 02 00 43 44 | 0A 00 00 02 00 45 46",
     "41 42 43 44 45 46", ""},
    {"data of different lengths", "0A 00 00 02 00 41 42 | 0A 00 00 01 00 43 | 0A 00 00 03 00 44 45 46",
     "41 42 43 44 45 46", ""},
    {"short fill", "0F 00 00 03 00 00 00", "00 00 00", ""},
    {"fill with high count bits", "0F 00 00 02 00 01 00 | 0F 00 00 02 00 00 00 | 0F 00 00 00 00 01 00",
     "00 00 00 00", ""},
    {"fills of different counts", "0F 00 00 02 00 00 00 | 0F 00 00 01 00 00 00 | 0F 00 00 14 00 00 00",
     to_hex(std::string(23, '\0')), ""},
    {"values of all three codes", "16 01 02 03 04 | 17 05 06 07 08 | 18 09 0A 0B 0C | 16 FF FF FF FF",
     "", ""},
    // A run whose last record the window's end cuts is no longer than the
    // records that lie whole: the record behind it starts where it must.
    {"two values of one code, then data", "16 01 02 03 04 | 16 05 06 07 08 | 0A 00 00 01 00 41", "41", ""},
    {"byte-counted skips of equal lengths", "07 01 02 03 04 02 AA BB | 07 00 00 00 00 02 CC DD", "", ""},
    {"byte-counted skips of different lengths",
     "07 01 02 03 04 02 AA BB | 07 00 00 00 00 03 CC DD EE | 07 00 00 00 00 00", "", ""},
    {"word-counted skips of equal lengths",
     "19 01 00 02 00 00 00 03 00 01 02 03 | 19 00 00 00 00 00 00 03 00 04 05 06", "", ""},
    {"word-counted skips of different lengths",
     "19 01 00 02 00 00 00 03 00 01 02 03 | 19 00 00 00 00 00 00 01 00 04 |"
     " 19 00 00 00 00 00 00 00 00",
     "", ""},
    {"every kind in turn",
     "0A 00 00 01 00 41 | 07 01 02 03 04 01 AA | 0F 00 00 01 00 00 00 | 16 01 02 03 04 |"
     " 19 01 00 02 00 00 00 01 00 BB | 0A 00 00 01 00 42",
     "41 00 42", ""},
    {"a bad record with records behind it",
     "0A 00 00 01 00 41 | 06 | 0A 00 00 01 00 44 | 0A 00 00 01 00 45 | 05 05", "41",
     bad_record(6), 7},
    {"a bad record of code 0 right after a run",
     "0A 00 00 01 00 41 | 0A 00 00 01 00 42 | 00 | 05 05 05 05 05 05 05 05", "41 42",
     bad_record(0), 13},
    {"the end record with bytes behind it",
     "0A 00 00 01 00 41 | 05 | 0A 00 00 01 00 44 | 06 06 06 06", "41", "", 7},
};

class WindowEdges : public testing::TestWithParam<WindowCase> {};

TEST_P(WindowEdges, RecordsCutAtEveryOffset)
{
    const WindowCase &c = GetParam();
    const std::string records = from_hex(c.records);
    for (std::size_t cut = 0; cut <= records.size() + 1; cut++) {
        if (window_size < cut + 7)
            break;
        std::string image;
        const std::string lead = lead_to(window_size - cut, image);
        Conversion result = convert(lead + records + from_hex("05"));
        EXPECT_TRUE(result.image.compare(0, image.size(), image) == 0) << "cut after " << cut;
        EXPECT_EQ(to_hex(result.image.substr(std::min(image.size(), result.image.size()))),
                  c.image)
            << "cut after " << cut << " bytes";
        EXPECT_EQ(result.out, c.out) << "cut after " << cut;
        const long stop = c.stop < 0 ? static_cast<long>(records.size() + 1) : c.stop;
        EXPECT_EQ(result.position, static_cast<long>(lead.size()) + stop) << "cut after " << cut;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowEdges, testing::ValuesIn(window_cases),
                         name_of_what<WindowCase>);

// A count is as wide as its field, whatever bytes follow it: each record
// here is followed by bytes that would make a wider count larger (by 256,
// or by 65,536 for a 16-bit count), and by enough records that a record of
// that larger length would still lie whole among the bytes read ahead.
TEST(Conversion, CountsAreReadToTheirWidth)
{
    const struct {
        const char *what;
        const char *record;
        const char *image;
    } cases[] = {
        {"byte-counted skip", "07 00 00 00 00 03 01 00 00", ""},
        {"word-counted skip", "19 00 00 00 00 00 00 02 00 01 00", ""},
        {"data", "0A 00 00 02 00 01 00", "01 00"},
        {"fill", "0F 00 00 02 00 00 00", "00 00"},
    };
    std::string tail, tail_image;
    for (int i = 0; i < 80; i++) {
        tail += from_hex("0A 00 00 E8 03") + std::string(999, 'a') + static_cast<char>('A' + i % 26);
        tail_image += std::string(999, 'a') + static_cast<char>('A' + i % 26);
    }
    for (const auto &c : cases) {
        Conversion result = convert(from_hex(std::string("00 00") + c.record) + tail + from_hex("05"));
        EXPECT_EQ(result.out, "") << c.what;
        EXPECT_TRUE(result.image == from_hex(c.image) + tail_image) << c.what << ": " << to_hex(result.image.substr(0, 16));
    }
}

// Data and fill records of every count around `run_slack`, the longest run
// moved in one fixed-size piece: a record alone, between records of other
// kinds, and runs of three of them.
TEST(Conversion, RunsAroundTheFixedPieceSize)
{
    for (std::size_t count = 1; count <= run_slack + 2; count++) {
        std::string bytes;
        for (std::size_t i = 0; i < count; i++)
            bytes += static_cast<char>(0xA0 + i);
        const std::string count_bytes{static_cast<char>(count), '\0'};
        const std::string data = from_hex("0A 00 00") + count_bytes + bytes;
        const std::string fill = from_hex("0F 00 00") + count_bytes + from_hex("00 00");
        const std::string zeros(count, '\0');
        const std::string value = from_hex("16 01 02 03 04");
        const std::string load_file = from_hex("00 00") + value + data + value + fill + value +
                                      data + data + data + fill + fill + fill + from_hex("05");
        const std::string image = bytes + zeros + bytes + bytes + bytes + zeros + zeros + zeros;
        Conversion result = convert(load_file);
        EXPECT_EQ(result.out, "") << count;
        EXPECT_EQ(to_hex(result.image), to_hex(image)) << "records of " << count << " bytes";
    }
}

// Short runs gathered when the image block is nearly full, at every fill
// of its last bytes: each is one fixed-size copy, which must start a new
// block when it would not fit.
TEST(Conversion, ShortRunsAtTheEndOfTheImageBlock)
{
    std::string runs = from_hex("0F 00 00 10 00 00 00 | 0A 00 00 03 00 41 42 43 |"
                                " 0F 00 00 02 00 00 00 | 0A 00 00 10 00") +
                       std::string(16, 'Z');
    std::string runs_image =
        std::string(16, '\0') + "ABC" + std::string(2, '\0') + std::string(16, 'Z');
    // Runs of one count, whose records are gathered one after the other.
    for (int i = 0; i < 40; i++) {
        runs += from_hex("0A 00 00 01 00") + static_cast<char>('a' + i % 26);
        runs_image += static_cast<char>('a' + i % 26);
    }
    for (int i = 0; i < 40; i++) {
        runs += from_hex("0F 00 00 01 00 00 00");
        runs_image += '\0';
    }
    for (int i = 0; i < 12; i++) {
        runs += from_hex("0A 00 00 03 00 78 79") + static_cast<char>('A' + i);
        runs_image += std::string("xy") + static_cast<char>('A' + i);
    }
    runs += from_hex("05");
    // Every number of bytes left in the block up to the runs' whole image,
    // so that each of its records meets the block's end once. The block is
    // filled by data records, whose bytes take the window up to about the
    // same place, and by fill records, which leave the runs far from the
    // window's end.
    for (std::size_t left = 0; left <= 2 * runs_image.size() + 1; left++) {
        const bool by_fill = left > runs_image.size();
        const std::size_t room = by_fill ? left - runs_image.size() - 1 : left;
        std::string image;
        std::string load_file = lead_to(2, image);
        for (std::size_t n = image_block_size - room; n > 0;) {
            std::size_t piece = std::min<std::size_t>(n, 0xFFFF);
            const std::string count{static_cast<char>(piece & 0xFF), static_cast<char>(piece >> 8)};
            load_file += by_fill ? from_hex("0F 00 00") + count + from_hex("00 00")
                                 : from_hex("0A 00 00") + count + std::string(piece, 'q');
            n -= piece;
        }
        image = std::string(image_block_size - room, by_fill ? '\0' : 'q') + runs_image;
        Conversion result = convert(load_file + runs);
        EXPECT_EQ(result.out, "") << left;
        EXPECT_TRUE(result.image == image) << left << " bytes left in the block";
        // The block never grows past its size: it goes out whole, once.
        std::FILE *in = stream_of(load_file + runs);
        WrittenHost host;
        std::FILE *out = recording_stream(host);
        std::string name;
        stdout_of([&] { convert_records(in, out, name); });
        std::fclose(in);
        std::fclose(out);
        ASSERT_FALSE(host.writes.empty());
        EXPECT_EQ(host.writes[0], image_block_size) << left << " bytes left in the block";
    }
}

// A long run of short records that fills the image block's room to its
// last byte, after fills that leave just that room, and more records
// behind it: the block goes out whole and the next one starts empty.
TEST(Conversion, ARunThatFillsTheImageBlockExactly)
{
    const std::size_t records = 1000, count = 16;
    const std::size_t second_fill = image_block_size - 0xFFFF - records * count;
    ASSERT_LE(second_fill, 0xFFFFu);
    std::string load_file = from_hex("00 00 | 0F 00 00 FF FF 00 00 | 0F 00 00") +
                            static_cast<char>(second_fill & 0xFF) + static_cast<char>(second_fill >> 8) +
                            from_hex("00 00");
    std::string image(0xFFFF + second_fill, '\0');
    // The run, then runs of another count and of its own again.
    for (std::size_t n : {records, std::size_t{40}, std::size_t{40}}) {
        const std::size_t size = n == records || image.size() > image_block_size + 100 ? count : 3;
        for (std::size_t i = 0; i < n; i++) {
            const std::string bytes(size, static_cast<char>('A' + i % 26));
            load_file += from_hex("0A 00 00") + static_cast<char>(size) + '\0' + bytes;
            image += bytes;
        }
    }
    load_file += from_hex("05");
    Conversion result = convert(load_file);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.image.size(), image.size());
    EXPECT_TRUE(result.image == image);
}

// The image reaches the host in whole blocks, each in one write, whether
// long records or runs of short ones fill them.
TEST(Conversion, EachImageBlockIsOneWrite)
{
    std::string long_records;
    for (std::size_t i = 0; i < 2 * image_block_size / 0xFFFF + 1; i++)
        long_records += from_hex("0A 00 00 FF FF") + std::string(0xFFFF, static_cast<char>(i));
    std::string short_records;
    for (std::size_t i = 0; i < 2 * image_block_size / 3 + 1; i++)
        short_records += from_hex("0A 00 00 03 00 41 42") + static_cast<char>(i);
    for (const std::string &records : {long_records, short_records}) {
        const std::string load_file = from_hex("00 00") + records + from_hex("0F 00 00 05 00 00 00 | 05");
        std::FILE *in = stream_of(load_file);
        WrittenHost host;
        std::FILE *out = recording_stream(host);
        std::string name;
        EXPECT_EQ(stdout_of([&] { convert_records(in, out, name); }), "");
        std::fclose(in);
        std::fclose(out);
        const std::size_t image_size = host.bytes.size();
        ASSERT_GT(image_size, 2 * image_block_size);
        std::vector<std::size_t> writes(image_size / image_block_size, image_block_size);
        writes.push_back(image_size % image_block_size);
        EXPECT_EQ(host.writes, writes);
    }
}

// After a write of the image fails, nothing more is written, so the host
// holds a prefix of the image; the conversion still reads to its end.
TEST(Conversion, NothingIsWrittenAfterAFailedWrite)
{
    std::string load_file = from_hex("00 00");
    std::string image;
    for (int i = 0; i < 8; i++) {
        load_file += from_hex("0A 00 00 FF FF") + std::string(0xFFFF, static_cast<char>('a' + i));
        image += std::string(0xFFFF, static_cast<char>('a' + i));
    }
    load_file += from_hex("0A 00 00 02 00 41"); // cut short: the reading goes on
    std::FILE *in = stream_of(load_file);
    WrittenHost host;
    host.failing_write = 1;
    std::FILE *out = recording_stream(host);
    std::string name;
    std::string messages = stdout_of([&] { convert_records(in, out, name); });
    EXPECT_EQ(messages, read_errors(2) + bad_record(255));
    EXPECT_TRUE(std::ferror(out));
    std::fclose(in);
    std::fclose(out);
    EXPECT_EQ(host.writes.size(), 2u);
    EXPECT_TRUE(host.bytes == image.substr(0, image_block_size));
}

} // namespace
