/*
 * Checks the text that write_array makes of a stream of bytes, the array name it derives from an
 * output name, and what it does when a read or a write fails. array_of runs it between temporary
 * streams for most tests. Small inputs are compared with texts written out by hand, larger ones
 * with plain_text, a slow second way to the same result, or read back by items_of. The failure
 * tests build their own streams, as they need one that breaks at a chosen point.
 */
#include "array_text.h"

#include "test_support.h"

#include <sstream>

namespace {

// The text write_array makes of `input` for the output name `name`, and the
// name it leaves in the buffer.
struct ArrayText {
    std::string text;
    std::string name;
};

// `name` is a copy because write_array shortens it in place; what is left goes into the result.
// The checks are EXPECT and not ASSERT, so both streams get closed after a failure.
ArrayText array_of(const std::string &input, std::string name = "prog.ARR")
{
    std::FILE *in = stream_of(input);
    std::FILE *out = std::tmpfile();
    std::string written = stdout_of([&] { write_array(in, out, name); });
    EXPECT_EQ(written, "") << "write_array writes nothing to stdout";
    ArrayText result{contents_of(out), name};
    std::fclose(in);
    std::fclose(out);
    return result;
}

std::string bytes_from(int first, int count)
{
    std::string bytes;
    for (int i = 0; i < count; i++)
        bytes += static_cast<char>(first + i);
    return bytes;
}

struct LayoutCase {
    const char *what;
    std::string input;
    std::string text;
};

// GoogleTest finds this by the type's namespace and prints the case's title in place of its raw
// bytes.
void PrintTo(const LayoutCase &c, std::ostream *os) { *os << c.what; }

// A line holds eight items, and its comma stays only when another item follows: 8 and 16 bytes end
// without one, 9 and 17 put a comma behind the full line. The last input gives its length, 6,
// because a plain literal would end at its zero byte.
const LayoutCase layout_cases[] = {
    {"empty input", "", "static char prog[] = {\n};\n\n"},
    {"one byte", "\xab", "static char prog[] = {\n    0xab\n};\n\n"},
    {"eight bytes", bytes_from(0, 8),
     "static char prog[] = {\n"
     "    0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07\n"
     "};\n\n"},
    {"nine bytes", bytes_from(0, 9),
     "static char prog[] = {\n"
     "    0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,\n"
     "    0x08\n"
     "};\n\n"},
    {"sixteen bytes", bytes_from(0xf0, 16),
     "static char prog[] = {\n"
     "    0xf0,0xf1,0xf2,0xf3,0xf4,0xf5,0xf6,0xf7,\n"
     "    0xf8,0xf9,0xfa,0xfb,0xfc,0xfd,0xfe,0xff\n"
     "};\n\n"},
    {"seventeen bytes", bytes_from(0x7a, 17),
     "static char prog[] = {\n"
     "    0x7a,0x7b,0x7c,0x7d,0x7e,0x7f,0x80,0x81,\n"
     "    0x82,0x83,0x84,0x85,0x86,0x87,0x88,0x89,\n"
     "    0x8a\n"
     "};\n\n"},
    {"line ends, end of file marks and FF are bytes like any other",
     std::string("\x0a\x0d\x1a\xff\x00\x1a", 6),
     "static char prog[] = {\n    0x0a,0x0d,0x1a,0xff,0x00,0x1a\n};\n\n"},
};

class ArrayLayout : public testing::TestWithParam<LayoutCase> {};

TEST_P(ArrayLayout, Text)
{
    EXPECT_EQ(array_of(GetParam().input).text, GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, ArrayLayout, testing::ValuesIn(layout_cases),
                         name_of_what<LayoutCase>);

// getline drops the line ends and adds no line behind the last one, so "};\n\n" gives "};" and one
// empty line.
std::vector<std::string> lines_of(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);)
        lines.push_back(line);
    return lines;
}

TEST(ArrayText, AllByteValues)
{
    std::vector<std::string> lines = lines_of(array_of(bytes_from(0, 256)).text);
    ASSERT_EQ(lines.size(), 1 + 32 + 2u);
    EXPECT_EQ(lines[1], "    0x00,0x01,0x02,0x03,0x04,0x05,0x06,0x07,");
    EXPECT_EQ(lines[2], "    0x08,0x09,0x0a,0x0b,0x0c,0x0d,0x0e,0x0f,");
    EXPECT_EQ(lines[17], "    0x80,0x81,0x82,0x83,0x84,0x85,0x86,0x87,");
    EXPECT_EQ(lines[23], "    0xb0,0xb1,0xb2,0xb3,0xb4,0xb5,0xb6,0xb7,");
    EXPECT_EQ(lines[32], "    0xf8,0xf9,0xfa,0xfb,0xfc,0xfd,0xfe,0xff");
    EXPECT_EQ(lines[33], "};");
    EXPECT_EQ(lines[34], "");
}

// Reads the items back out of the lines between the head and the closing,
// checking the shape of every line.
std::string items_of(const std::vector<std::string> &lines)
{
    std::string bytes;
    for (std::size_t i = 1; i + 2 < lines.size(); i++) {
        const std::string &line = lines[i];
        // The closing and the empty line come behind the last items, hence the 3.
        bool last = i + 3 == lines.size();
        // An item takes 5 characters with its comma, and the last line lacks one comma. A full
        // line has 44: (44 - 4) / 5 = 8. A last line of three items has 18: (18 - 4 + 1) / 5 = 3.
        // The division rounds down, so the next check finds stray characters.
        std::size_t items = (line.size() - 4 + (last ? 1 : 0)) / 5;
        EXPECT_EQ(line.size(), 4 + items * 5 - (last ? 1 : 0)) << i;
        EXPECT_TRUE(last ? items >= 1 && items <= 8 : items == 8) << i;
        EXPECT_EQ(line.substr(0, 4), "    ") << i;
        for (std::size_t k = 0; k < items; k++) {
            std::string item = line.substr(4 + k * 5, 4);
            EXPECT_EQ(item.substr(0, 2), "0x") << i;
            bytes += static_cast<char>(std::stoi(item.substr(2), nullptr, 16));
            if (k + 1 < items || !last) {
                EXPECT_EQ(line[4 + k * 5 + 4], ',') << i;
            }
        }
    }
    return bytes;
}

TEST(ArrayText, LargeInputAcrossManyBlocks)
{
    std::string input;
    // A fixed start gives the same input at every run. The top byte is taken because the low bits
    // of such a generator repeat after a few steps.
    std::uint32_t state = 12345;
    for (int i = 0; i < 100003; i++) {
        state = state * 1103515245 + 12345;
        input += static_cast<char>(state >> 24);
    }
    const std::string text = array_of(input).text;
    const std::size_t n = input.size();
    // The parts are "static char prog[]" (18), " = {" (4), 5 for each item less the last comma, 5
    // for each line's break and indent, and 5 for the closing. The 100003 bytes make 12501 lines
    // and 562546 characters.
    EXPECT_EQ(text.size(), 18 + 4 + 5 * n - 1 + 5 * ((n + 7) / 8) + 5);
    std::vector<std::string> lines = lines_of(text);
    EXPECT_EQ(lines.front(), "static char prog[] = {");
    EXPECT_EQ(lines[lines.size() - 2], "};");
    EXPECT_EQ(lines.back(), "");
    // Compared inside EXPECT_TRUE, so that a failure doesn't print 100003 bytes.
    EXPECT_TRUE(items_of(lines) == input);
    EXPECT_EQ(text.substr(text.size() - 5), "\n};\n\n");
}

// The text of `input` as the plainest per-item formatting makes it.
std::string plain_text(const std::string &input)
{
    // Puts the comma before each item but the first, and a line break before items 0, 8, 16 and so
    // on. An empty input skips the loop and leaves the head and the closing.
    std::string text = "static char prog[] = {";
    for (std::size_t i = 0; i < input.size(); i++) {
        text += i == 0 ? "" : ",";
        text += i % 8 == 0 ? "\n    " : "";
        char item[8];
        // Without the cast a byte such as 0xff could be a negative char and print as 0xffffffff.
        std::snprintf(item, sizeof item, "0x%02x", static_cast<unsigned char>(input[i]));
        text += item;
    }
    return text + "\n};\n\n";
}

// Inputs that end just before, at and just after the end of a whole block,
// which is formatted on a path of its own.
TEST(ArrayText, InputsAroundWholeBlocks)
{
    for (std::size_t blocks = 0; blocks <= 2; blocks++) {
        for (std::size_t extra = 0; extra <= 18; extra++) {
            // The sizes run from 9 below to 9 above each multiple of the block. Around zero the
            // lower ones would wrap to huge unsigned numbers, so they are skipped and sizes 0 to 9
            // remain.
            if (blocks == 0 && extra < 9)
                continue;
            const std::size_t size = blocks * input_block_size + extra - 9;
            std::string input;
            for (std::size_t i = 0; i < size; i++)
                input += static_cast<char>(i * 7 + i / 256);
            EXPECT_TRUE(array_of(input).text == plain_text(input)) << size << " bytes";
        }
    }
}

// The head, each whole block and the rest go out in one write each, and
// nothing is written after a write fails.
TEST(ArrayText, WritesAndAFailedWrite)
{
    // Two blocks and 3 bytes make four writes: the head, two blocks and the rest. `failing` counts
    // from 0, and SIZE_MAX stands for no failure.
    const std::string input(2 * input_block_size + 3, '\x5a');
    const std::string text = plain_text(input);
    for (std::size_t failing : {SIZE_MAX, std::size_t{0}, std::size_t{1}, std::size_t{3}}) {
        std::FILE *in = stream_of(input);
        WrittenHost host;
        host.failing_write = failing;
        std::FILE *out = recording_stream(host);
        std::string name = "prog.ARR";
        write_array(in, out, name);
        std::fclose(in);
        // The error flag is read before fclose, which ends the stream; the writes are counted
        // after it, so one made at closing would show. With write 1 failing, 2 are expected: the
        // failed one counts, and none may follow it.
        EXPECT_EQ(std::ferror(out) != 0, failing != SIZE_MAX) << failing;
        std::fclose(out);
        EXPECT_EQ(host.writes.size(), failing == SIZE_MAX ? 4u : failing + 1) << failing;
        EXPECT_TRUE(text.compare(0, host.bytes.size(), host.bytes) == 0) << failing;
        if (failing == SIZE_MAX) {
            EXPECT_TRUE(host.bytes == text);
        }
    }
}

struct NameCase {
    const char *output_name; // as opened
    const char *array_name;
};

void PrintTo(const NameCase &c, std::ostream *os) { *os << c.output_name; }

class ArrayName : public testing::TestWithParam<NameCase> {};

TEST_P(ArrayName, IsTheOutputNameWithoutItsLastExtension)
{
    ArrayText result = array_of("\x01", GetParam().output_name);
    EXPECT_EQ(result.name, GetParam().array_name);
    EXPECT_EQ(result.text, "static char " + std::string(GetParam().array_name) +
                               "[] = {\n    0x01\n};\n\n");
}

// Only the last extension goes: my.data.c keeps .data, and the dot of the folder d.x stays. The
// name 100%s%d has to come out as it is, which it wouldn't if it were used as a printf format.
INSTANTIATE_TEST_SUITE_P(Cases, ArrayName,
                         testing::Values(NameCase{"prog.ARR", "prog"},
                                         NameCase{"out.c", "out"},
                                         NameCase{"my.data.c", "my.data"},
                                         NameCase{"src\\prog.ARR", "src\\prog"},
                                         NameCase{"d.x/prog.ARR", "d.x/prog"},
                                         NameCase{".ARR", ""},
                                         NameCase{"100%s%d.ARR", "100%s%d"},
                                         NameCase{"out.", "out"}),
                         [](const testing::TestParamInfo<NameCase> &info) {
                             // The index keeps the test names apart, as GoogleTest requires, even
                             // if two output names gave the same text.
                             return "Case" + std::to_string(info.index) + test_name(info.param.output_name);
                         });

TEST(ArrayText, ReadFailureEndsTheItemsWithACompleteText)
{
    // Of 20 bytes the stream gives 10 and then fails. The text still closes as if the input had
    // ended there, so a caller learns of the loss only from ferror, as write_items in mkhdr does.
    std::FILE *in = flaky_stream_of(bytes_from(1, 20), 10);
    std::FILE *out = std::tmpfile();
    std::string name = "prog.ARR";
    std::string written = stdout_of([&] { write_array(in, out, name); });
    EXPECT_EQ(written, "");
    EXPECT_EQ(contents_of(out),
              "static char prog[] = {\n"
              "    0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,\n"
              "    0x09,0x0a\n"
              "};\n\n");
    EXPECT_TRUE(std::ferror(in));
    std::fclose(in);
    std::fclose(out);
}

} // namespace
