#include "load_file.h"

#include "test_support.h"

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

struct ConversionCase {
    const char *what;
    const char *load_file; // hex, "|" where a record begins
    const char *image;     // hex
    std::string out;
};

const ConversionCase conversion_cases[] = {
    {"data, fill, value and data records up to the end record",
     "00 00 | 0A 00 00 03 00 41 42 43 | 0F 00 00 02 00 00 00 |"
     " 16 01 02 03 04 | 0A 00 00 01 00 44 | 05 | 99",
     "41 42 43 00 00 44", ""},
    {"both skip records are passed over whole",
     "00 00 | 07 AA BB CC DD 02 EE FF |"
     " 19 01 00 02 00 00 00 03 00 01 02 03 | 0A 00 00 01 00 7F | 05",
     "7F", ""},
    {"the words opening data and fill records play no part",
     "00 00 | 0A 34 12 01 00 01 | 0F FF FF 01 00 00 00 | 05", "01 00", ""},
    {"fill counts above 65,535 keep their low 16 bits",
     "00 00 | 0F 00 00 05 00 01 00 | 0F 00 00 00 00 01 00 | 05",
     "00 00 00 00 00", ""},
    {"value records 22, 23 and 24 add nothing",
     "00 00 | 16 01 02 03 04 | 17 05 06 07 08 | 18 FF FF FF FF | 05", "",
     ""},
    {"any header bytes, control bytes and FF as data",
     "FF FF | 0A 00 00 04 00 0D 0A 1A FF | 05", "0D 0A 1A FF", ""},
    {"header and end record alone", "00 00 | 05", "", ""},
    {"empty skip blocks and empty records",
     "00 00 | 07 00 00 00 00 00 | 19 00 00 00 00 00 00 00 00 |"
     " 0A 00 00 00 00 | 0F 00 00 00 00 00 00 | 05",
     "", ""},
    {"a bad record ends the conversion",
     "00 00 | 0A 00 00 02 00 11 22 | 06 | 0A 00 00 01 00 33 | 05", "11 22",
     bad_record(6)},
    {"an empty load file", "", "", read_errors(3) + bad_record(255)},
    {"a load file of one header byte", "00", "", read_errors(2) + bad_record(255)},
    {"cut short inside data bytes", "00 00 | 0A 00 00 04 00 41",
     "41 FF FF FF", read_errors(4) + bad_record(255)},
    {"cut short between records", "00 00 | 0A 00 00 01 00 41", "41",
     read_errors(1) + bad_record(255)},
    {"cut short in a byte-counted skip record's count",
     "00 00 | 07 01 02 03 04", "", read_errors(1 + 255 + 1) + bad_record(255)},
    {"cut short in a word-counted skip block",
     "00 00 | 19 00 00 00 00 00 00 02 00 AA", "", read_errors(1 + 1) + bad_record(255)},
    {"cut short in a skipped value", "00 00 | 16 01", "",
     read_errors(3 + 1) + bad_record(255)},
};

void PrintTo(const ConversionCase &c, std::ostream *os) { *os << c.what; }

class Conversions : public testing::TestWithParam<ConversionCase> {};

TEST_P(Conversions, ImageAndMessages)
{
    const ConversionCase &c = GetParam();
    Conversion result = convert(from_hex(c.load_file));
    EXPECT_EQ(to_hex(result.image), c.image) << c.what;
    EXPECT_EQ(result.out, c.out) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, Conversions,
                         testing::ValuesIn(conversion_cases),
                         name_of_what<ConversionCase>);

TEST(Conversion, EveryInvalidCodeIsABadRecord)
{
    const int valid[] = {5, 7, 10, 15, 22, 23, 24, 25};
    for (int code = 0; code < 256; code++) {
        if (std::find(std::begin(valid), std::end(valid), code) !=
            std::end(valid))
            continue;
        std::string load_file = from_hex("00 00 0A 00 00 01 00 41");
        load_file += static_cast<char>(code);
        load_file += from_hex("0A 00 00 01 00 42 05");
        Conversion result = convert(load_file);
        EXPECT_EQ(to_hex(result.image), "41") << code;
        EXPECT_EQ(result.out, bad_record(code)) << code;
        EXPECT_EQ(result.position, 9) << "read behind bad code " << code;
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

TEST(Conversion, DataCountWhollyMissingCopies65535TimesFF)
{
    Conversion result = convert(from_hex("00 00 | 0A 00 00"));
    EXPECT_EQ(result.image, std::string(0xFFFF, '\xFF'));
    EXPECT_EQ(result.out, read_errors(2 + 0xFFFF + 1) + bad_record(255));
}

TEST(Conversion, DataCountHalfMissing)
{
    Conversion result = convert(from_hex("00 00 | 0A 00 00 02"));
    EXPECT_EQ(result.image, std::string(0xFF02, '\xFF'));
    EXPECT_EQ(result.out, read_errors(1 + 0xFF02 + 1) + bad_record(255));
}

TEST(Conversion, FillCountWhollyMissingWrites65535Zeros)
{
    Conversion result = convert(from_hex("00 00 | 0F 00 00"));
    EXPECT_EQ(result.image, std::string(0xFFFF, '\0'));
    EXPECT_EQ(result.out, read_errors(5) + bad_record(255));
}

TEST(Conversion, WordCountedSkipWithoutCount)
{
    Conversion result = convert(from_hex("00 00 | 19 00 00 00 00 00 00"));
    EXPECT_EQ(result.image, "");
    EXPECT_EQ(result.out, read_errors(2 + 0xFFFF + 1) + bad_record(255));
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
};

void PrintTo(const RetryCase &c, std::ostream *os) { *os << c.what; }

const RetryCase retry_cases[] = {
    {"nothing inside data bytes", "00 00 | 0A 00 00 04 00 41 42 43 | 05",
     {{8, ReadFault::nothing}}, "41 FF 42 43", read_errors(1)},
    {"the very first read", "00 00 | 0A 00 00 01 00 41 | 05",
     {{0, ReadFault::nothing}}, "", read_errors(1) + bad_record(0)},
    {"a record code", "00 00 | 0A 00 00 01 00 41 | 05 | 0A",
     {{8, ReadFault::error}}, "41", read_errors(1) + bad_record(255)},
    {"the high byte of a data count", "00 00 | 0A 00 00 02 00 41 42 43 | 05",
     {{6, ReadFault::nothing}}, to_hex(from_hex("00 41 42 43 05") + std::string(0xFF02 - 5, '\xFF')),
     read_errors(1 + 0xFF02 - 5 + 1) + bad_record(255)},
    {"a fill count", "00 00 | 0F 00 00 03 00 | 05",
     {{7, ReadFault::nothing}, {7, ReadFault::error}}, "00 00 00", read_errors(2)},
    {"a skipped block and a value", "00 00 | 07 01 02 03 04 02 AA | 16 01 02 03 | 05",
     {{8, ReadFault::nothing}, {11, ReadFault::nothing}}, "", read_errors(2)},
    {"failures in two records of a run", "00 00 | 0A 00 00 03 00 11 22 | 0A 00 00 04 00 33 44 | 05",
     {{8, ReadFault::nothing}, {15, ReadFault::nothing}, {15, ReadFault::error}},
     "11 FF 22 33 FF FF 44", read_errors(3)},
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
        std::fclose(in);
        std::fclose(out);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, ConversionRetries, testing::ValuesIn(retry_cases),
                         name_of_what<RetryCase>);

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

// Records of every kind cut by the end of a block read ahead, at every
// offset around it.
TEST(Conversion, RecordsAcrossTheEndOfABlockReadAhead)
{
    const std::string records = from_hex(
        "0A 00 00 03 00 41 42 43 | 07 01 02 03 04 02 AA BB | 0F 00 00 02 00 00 00 |"
        " 16 01 02 03 04 | 19 01 00 02 00 00 00 03 00 01 02 03 | 0A 00 00 01 00 44");
    for (std::size_t shift = 0; shift < 48; shift++) {
        std::string filler(0xFFFF, 'A');
        std::size_t second = 0xFFFF - 24 - shift;
        std::string load_file = from_hex("00 00 0A 00 00 FF FF") + filler + from_hex("0A 00 00") +
                                static_cast<char>(second & 0xFF) + static_cast<char>(second >> 8) +
                                std::string(second, 'B');
        for (int i = 0; i < 3; i++)
            load_file += records;
        load_file += from_hex("05");
        std::string image = filler + std::string(second, 'B');
        for (int i = 0; i < 3; i++)
            image += from_hex("41 42 43 00 00 44");
        Conversion result = convert(load_file);
        EXPECT_EQ(result.out, "") << shift;
        EXPECT_TRUE(result.image == image) << shift;
        EXPECT_EQ(result.position, static_cast<long>(load_file.size())) << shift;
    }
}

} // namespace
