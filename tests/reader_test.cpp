/*
 * Checks what the byte, word, long and block reads of a load_reader yield, and which messages they
 * write, when the stream ends or fails. Each test starts a reader on a stream through Reading,
 * makes its reads inside stdout_of to collect the messages, and closes the stream itself. The rule
 * behind the expected values is that a byte that can't be had reads as FF and costs one message,
 * and that a later read asks the host again.
 */
#include "load_file.h"

#include "test_support.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace {

// A reader of `in`, started as the conversion starts it.
struct Reading {
    // Starting the reader in the constructor means no test can read from one that was not started.
    explicit Reading(std::FILE *in) : reader(new load_reader) { start_reading(*reader, in); }
    std::unique_ptr<load_reader> reader;
    // Lets a Reading be passed directly to functions that take a load_reader &.
    operator load_reader &() { return *reader; }
};

// Reads of a stream of `bytes`, in order: each a byte, a word or a long,
// with the value it must give; then the messages they must write.
enum class field { byte, word, long_word };

struct FieldRead {
    field width;
    // Wide enough for a long; bytes and words are compared with their upper bits zero.
    std::uint32_t value;
};

struct FieldCase {
    const char *what;
    const char *bytes; // hex
    std::vector<FieldRead> reads;
    std::string out;
};

// Widens each result to 32 bits so that one list can hold all widths; long_word takes the default
// branch.
std::uint32_t read_field(load_reader &reader, field width)
{
    switch (width) {
    case field::byte:
        return read_byte(reader);
    case field::word:
        return read_word(reader);
    default:
        return read_long(reader);
    }
}

// Missing bytes are filled in one by one: "12" read as a word has low byte 12 and high byte FF,
// giving 0xFF12 and one message. A word and a long wholly past the end lack 2 + 4 bytes, hence six
// messages.
const FieldCase field_cases[] = {
    {"a word is little-endian", "03 01", {{field::word, 259}}, ""},
    {"a long is little-endian", "01 02 03 04", {{field::long_word, 0x04030201}}, ""},
    {"a stored FF and control bytes are data", "FF 1A 0D 0A",
     {{field::byte, 0xFF}, {field::byte, 0x1A}, {field::word, 0x0A0D}}, ""},
    {"each read past the end costs one message", "",
     {{field::byte, 0xFF}, {field::byte, 0xFF}, {field::byte, 0xFF}}, read_errors(3)},
    {"a word with one byte left", "12", {{field::word, 0xFF12}}, read_errors(1)},
    {"fields wholly past the end", "", {{field::word, 0xFFFF}, {field::long_word, 0xFFFFFFFF}},
     read_errors(6)},
};

void PrintTo(const FieldCase &c, std::ostream *os) { *os << c.what; }

class Fields : public testing::TestWithParam<FieldCase> {};

TEST_P(Fields, ValuesAndMessages)
{
    const FieldCase &c = GetParam();
    std::FILE *in = stream_of(from_hex(c.bytes));
    Reading r(in);
    // Values are collected during the capture and compared after it, since GoogleTest reports
    // failures on stdout, where they would mix with the reader's messages.
    std::vector<std::uint32_t> values;
    std::string out = stdout_of([&] {
        for (const FieldRead &read : c.reads)
            values.push_back(read_field(r, read.width));
    });
    for (std::size_t i = 0; i < c.reads.size(); i++)
        EXPECT_EQ(values[i], c.reads[i].value) << "read " << i;
    EXPECT_EQ(out, c.out);
    std::fclose(in);
}

INSTANTIATE_TEST_SUITE_P(Cases, Fields, testing::ValuesIn(field_cases), name_of_what<FieldCase>);

TEST(Reader, BlockCutShortReadsLikeSingleBytes)
{
    std::FILE *in = stream_of(from_hex("41 42"));
    Reading r(in);
    unsigned char block[5];
    // Two of the five bytes exist, so the other three are filled with FF at one message each.
    std::string out = stdout_of([&] { read_block(r, block, sizeof block); });
    EXPECT_EQ(to_hex(std::string(block, block + 5)), "41 42 FF FF FF");
    EXPECT_EQ(out, read_errors(3));
    std::fclose(in);
}

TEST(Reader, UnreadableStreamFailsEveryRead)
{
    TempDir dir; // a folder opens for reading on Linux but can't be read
    std::FILE *in = std::fopen(dir.path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    Reading r(in);
    unsigned char block[2];
    // One message comes from the single byte and two from the block.
    std::string out = stdout_of([&] {
        EXPECT_EQ(read_byte(r), 0xFF);
        read_block(r, block, 2);
    });
    EXPECT_EQ(out, read_errors(3));
    EXPECT_TRUE(std::ferror(in));
    std::fclose(in);
}

// Reads whose host read delivers nothing or fails at chosen points, then
// succeeds again: each failed read is one FF with its message, and the
// bytes after it come through, on the byte path and the block path alike.
struct RetryCase {
    const char *what;
    const char *bytes; // hex
    // A fault's number is the count of bytes delivered before it strikes, and each entry is used
    // once: two entries at 1 give two FFs between the first and second byte.
    std::vector<ReadFault> faults;
    std::size_t count; // bytes read
    const char *read;  // hex of what the reads yield
    int messages;
    // Only a ReadFault::error sets this; a read of nothing and the plain end of the file leave
    // ferror clear.
    bool host_error; // still on record for the frame afterwards
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.what; }

// In the case with nothing, then an error, six reads meet two stored bytes, two faults and two
// reads past the end, which makes four FFs and four messages.
const RetryCase retry_cases[] = {
    {"one read of nothing in the middle", "41 42 43", {{1, ReadFault::nothing}},
     4, "41 FF 42 43", 1, false},
    {"one failed read in the middle", "41 42 43", {{2, ReadFault::error}}, 4,
     "41 42 FF 43", 1, true},
    {"the very first read delivers nothing", "41 42", {{0, ReadFault::nothing}},
     3, "FF 41 42", 1, false},
    {"two reads of nothing in a row", "41 42", {{1, ReadFault::nothing}, {1, ReadFault::nothing}},
     4, "41 FF FF 42", 2, false},
    {"nothing, then an error, then the end", "41 42",
     {{1, ReadFault::nothing}, {2, ReadFault::error}}, 6, "41 FF 42 FF FF FF", 4, true},
    {"the end of the file itself", "41", {}, 3, "41 FF FF", 2, false},
};

class ReadsAfterAFailure : public testing::TestWithParam<RetryCase> {};

TEST_P(ReadsAfterAFailure, AskTheHostAgain)
{
    const RetryCase &c = GetParam();
    for (bool seekable : {false, true}) {
        for (bool by_block : {false, true}) {
            // Each of the four combinations needs a new stream, because the reads use up both the
            // bytes and the faults.
            std::FILE *in = scripted_stream_of(from_hex(c.bytes), c.faults, seekable);
            Reading r(in);
            // Filled with zeros, not FF, so that a byte the reader fails to store can't pass for a
            // failed read.
            std::string read(c.count, '\0');
            std::string out = stdout_of([&] {
                if (by_block) {
                    read_block(r, reinterpret_cast<unsigned char *>(read.data()), c.count);
                } else {
                    for (char &byte : read)
                        byte = static_cast<char>(read_byte(r));
                }
            });
            const char *path = by_block ? "block path" : "byte path";
            EXPECT_EQ(to_hex(read), c.read) << path;
            EXPECT_EQ(out, read_errors(c.messages)) << path;
            // Checked before fclose, while the stream's error flag can still be read.
            EXPECT_EQ(std::ferror(in) != 0, c.host_error) << path;
            std::fclose(in);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadsAfterAFailure, testing::ValuesIn(retry_cases),
                         name_of_what<RetryCase>);

TEST(Reader, FieldsReadAcrossAFailedRead)
{
    // The word takes 34 and then the fault at 1, giving 0xFF34. The long takes 12 78 56 and then
    // the fault at 4, giving 0xFF567812. The last 34 is still there for the byte read, so a fault
    // fills a place in a field without losing a stored byte.
    std::FILE *in = scripted_stream_of(from_hex("34 12 78 56 34"),
                                       {{1, ReadFault::nothing}, {4, ReadFault::error}});
    Reading r(in);
    std::string out = stdout_of([&] {
        EXPECT_EQ(read_word(r), 0xFF34u);
        EXPECT_EQ(read_long(r), 0xFF567812u);
        EXPECT_EQ(read_byte(r), 0x34);
    });
    EXPECT_EQ(out, read_errors(2));
    std::fclose(in);
}

} // namespace
