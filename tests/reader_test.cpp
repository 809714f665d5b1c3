#include "load_file.h"

#include "test_support.h"

namespace {

TEST(Reader, WordIsLittleEndian)
{
    std::FILE *in = stream_of(from_hex("03 01"));
    std::string out = stdout_of([&] { EXPECT_EQ(read_word(in), 259u); });
    EXPECT_EQ(out, "");
    std::fclose(in);
}

TEST(Reader, LongIsLittleEndian)
{
    std::FILE *in = stream_of(from_hex("01 02 03 04"));
    EXPECT_EQ(read_long(in), 0x04030201u);
    std::fclose(in);
}

TEST(Reader, StoredFFAndControlBytesAreData)
{
    std::FILE *in = stream_of(from_hex("FF 1A 0D 0A"));
    std::string out = stdout_of([&] {
        EXPECT_EQ(read_byte(in), 0xFF);
        EXPECT_EQ(read_byte(in), 0x1A);
        EXPECT_EQ(read_word(in), 0x0A0Du);
    });
    EXPECT_EQ(out, "");
    std::fclose(in);
}

TEST(Reader, EachReadPastTheEndCostsOneMessage)
{
    std::FILE *in = stream_of("");
    std::string out = stdout_of([&] {
        for (int i = 0; i < 3; i++)
            EXPECT_EQ(read_byte(in), 0xFF);
    });
    EXPECT_EQ(out, read_errors(3));
    std::fclose(in);
}

TEST(Reader, WordWithOneByteLeft)
{
    std::FILE *in = stream_of(from_hex("12"));
    std::string out = stdout_of([&] { EXPECT_EQ(read_word(in), 0xFF12u); });
    EXPECT_EQ(out, read_errors(1));
    std::fclose(in);
}

TEST(Reader, FieldsWhollyPastTheEnd)
{
    std::FILE *in = stream_of("");
    std::string out = stdout_of([&] {
        EXPECT_EQ(read_word(in), 0xFFFFu);
        EXPECT_EQ(read_long(in), 0xFFFFFFFFu);
    });
    EXPECT_EQ(out, read_errors(6));
    std::fclose(in);
}

TEST(Reader, BlockCutShortReadsLikeSingleBytes)
{
    std::FILE *in = stream_of(from_hex("41 42"));
    unsigned char block[5];
    std::string out = stdout_of([&] { read_block(in, block, sizeof block); });
    EXPECT_EQ(to_hex(std::string(block, block + 5)), "41 42 FF FF FF");
    EXPECT_EQ(out, read_errors(3));
    std::fclose(in);
}

TEST(Reader, UnreadableStreamFailsEveryRead)
{
    TempDir dir; // a folder opens for reading on Linux but can't be read
    std::FILE *in = std::fopen(dir.path.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    unsigned char block[2];
    std::string out = stdout_of([&] {
        EXPECT_EQ(read_byte(in), 0xFF);
        read_block(in, block, 2);
    });
    EXPECT_EQ(out, read_errors(3));
    EXPECT_TRUE(std::ferror(in));
    std::fclose(in);
}

} // namespace
