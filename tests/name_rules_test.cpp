/*
 * Checks how add_default_extension and strip_extension find the extension of a path. One table
 * pairs each name with the result expected of both functions, and two parameterized tests walk it,
 * each on its own copy because the functions change the string in place. A last test runs both in
 * turn on a single long name.
 */
#include "frame.h"
#include "test_support.h"

#include <gtest/gtest.h>

namespace {

struct NameCase {
    const char *name;
    const char *with_default; // after add_default_extension(name, "TLD")
    const char *stripped;     // after strip_extension(name)
};

// A dot counts only after the last separator: in "d.x/y\\prog" the dot at index 1 lies before the
// backslash at index 5, so .TLD is added and nothing is stripped.
const NameCase name_cases[] = {
    {"prog", "prog.TLD", "prog"},
    {"prog.tld", "prog.tld", "prog"},
    {"prog.dat", "prog.dat", "prog"},
    {"prog.", "prog.", "prog"},            // trailing dot: empty extension
    {".x", ".x", ""},                      // leading dot
    {"", ".TLD", ""},                      // empty name
    {"a.b.c", "a.b.c", "a.b"},             // only the last extension goes
    {"d.x/prog", "d.x/prog.TLD", "d.x/prog"},    // dot in a directory
    {"d.x\\prog", "d.x\\prog.TLD", "d.x\\prog"}, // either separator
    {"d.x/y\\prog", "d.x/y\\prog.TLD", "d.x/y\\prog"},
    {"d.x\\y/prog", "d.x\\y/prog.TLD", "d.x\\y/prog"},
    {"src\\prog.bin", "src\\prog.bin", "src\\prog"},
    {"c:prog", "c:prog.TLD", "c:prog"},    // a drive colon is no separator
    {"dir/.x", "dir/.x", "dir/"},
    {"./prog", "./prog.TLD", "./prog"},
    {"../up/prog.x", "../up/prog.x", "../up/prog"},
    {"d.x/", "d.x/.TLD", "d.x/"},          // a name that ends in a separator
    {"d.x\\", "d.x\\.TLD", "d.x\\"},
};

// GoogleTest finds this by argument-dependent lookup; the quotes keep the empty name visible in a
// failure.
void PrintTo(const NameCase &c, std::ostream *os)
{
    *os << '"' << c.name << '"';
}

class NameRules : public testing::TestWithParam<NameCase> {};

TEST_P(NameRules, AddDefaultExtension)
{
    std::string name = GetParam().name;
    add_default_extension(name, "TLD");
    EXPECT_EQ(name, GetParam().with_default);
}

TEST_P(NameRules, StripExtension)
{
    std::string name = GetParam().name;
    strip_extension(name);
    EXPECT_EQ(name, GetParam().stripped);
}

INSTANTIATE_TEST_SUITE_P(Cases, NameRules, testing::ValuesIn(name_cases),
                         [](const testing::TestParamInfo<NameCase> &info) {
                             // The index keeps the test names unique, as GoogleTest requires, even
                             // if test_name gives two cases the same text.
                             return "Case" + std::to_string(info.index) + test_name(info.param.name);
                         });

TEST(NameRules, LongNamesAreKeptWhole)
{
    // A fixed buffer of 256 bytes would cut this name.
    std::string name(300, 'n');
    add_default_extension(name, "BIN");
    EXPECT_EQ(name, std::string(300, 'n') + ".BIN");
    strip_extension(name);
    EXPECT_EQ(name, std::string(300, 'n'));
}

} // namespace
