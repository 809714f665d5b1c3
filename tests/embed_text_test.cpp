// The pieces of mkhdr: name rules, settings, escapes, the two texts, and
// writing only what changed.
#include "depfiles.h"
#include "embed_text.h"
#include "names.h"
#include "outputs.h"
#include "test_support.h"
#include "walk.h"
#include "writer.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

struct NameCase {
    std::string name;
    std::string fault; // the start of the reason, or empty
};

class ArrayNames : public testing::TestWithParam<NameCase> {};

TEST_P(ArrayNames, AreCIdentifiersNoKeywordsNothingReserved)
{
    std::string fault = array_name_fault(GetParam().name);
    EXPECT_EQ(fault.substr(0, GetParam().fault.size()), GetParam().fault);
    EXPECT_EQ(fault.empty(), GetParam().fault.empty()) << fault;
}

INSTANTIATE_TEST_SUITE_P(
    Names, ArrayNames,
    testing::Values(NameCase{"logo_png", ""}, NameCase{"_8x16_psf", ""}, NameCase{"time", ""},
                    NameCase{"x", ""}, NameCase{"_", ""}, NameCase{"_lower", ""},
                    NameCase{"", "'' is not a C identifier"},
                    NameCase{"8x16", "'8x16' is not a C identifier"},
                    NameCase{"my-logo", "'my-logo' is not a C identifier"},
                    NameCase{"sub/font", "'sub/font' is not a C identifier"},
                    NameCase{"int", "'int' is a C or C++ keyword"},
                    NameCase{"class", "'class' is a C or C++ keyword"},
                    NameCase{"_Bool", "'_Bool' is a C or C++ keyword"},
                    NameCase{"_Logo", "'_Logo' is reserved to the compiler"},
                    NameCase{"a__b", "'a__b' is reserved to the compiler"},
                    NameCase{"_Alignas", "'_Alignas' is a C or C++ keyword"},
                    NameCase{"_Zed", "'_Zed' is reserved to the compiler"},
                    NameCase{"malloc", "'malloc' is a name of the C library or of the compilers"},
                    NameCase{"size_t", "'size_t' is a name of the C library or of the compilers"},
                    NameCase{"linux", "'linux' is a name of the C library or of the compilers"},
                    NameCase{"mkbin_find_entry", "'mkbin_find_entry' is a name of mkbin's headers"},
                    NameCase{"MKBIN_ANY", "'MKBIN_ANY' is a name of mkbin's headers"},
                    NameCase{std::string(255, 'x'), ""},
                    NameCase{std::string(256, 'x'), "the name 'xxxxxxxxxxxxxxxx...' is longer than 255 characters"}),
    [](const testing::TestParamInfo<NameCase> &info) {
        if (info.param.name.size() > 40)
            return "LongName" + std::to_string(info.param.name.size());
        return info.param.name.empty() ? std::string("Empty") : "Name" + test_name(info.param.name) +
                                                                     std::to_string(info.index);
    });

TEST(Settings, AlignSectionAndPrefixTakeOnlyWhatTheyCan)
{
    for (const char *good : {"1", "16", "4096"})
        EXPECT_EQ(align_fault(good), "") << good;
    for (const char *bad : {"0", "3", "8192", "16x", ""})
        EXPECT_NE(align_fault(bad), "") << bad;
    for (const char *good : {".rodata", ".mkbin_data", "flash$1"})
        EXPECT_EQ(section_fault(good), "") << good;
    for (const char *bad : {"", "x y", "a,b", "a\"b"})
        EXPECT_NE(section_fault(bad), "") << bad;
    for (const char *good : {"mkbin", "wlm/glsl", "a.b+c-d"})
        EXPECT_EQ(prefix_fault(good), "") << good;
    for (const char *bad : {"", "../up", "a/../b", "/abs", "a//b", "a/", "./a", "a b"})
        EXPECT_NE(prefix_fault(bad), "") << bad;
}

TEST(Escapes, CarryEveryByteThroughTheCompilerAndTheAssembler)
{
    EXPECT_EQ(c_string("plain/path.bin"), "\"plain/path.bin\"");
    EXPECT_EQ(c_string("a\"b\\c"), "\"a\\\"b\\\\c\"");
    EXPECT_EQ(c_string("new\nline"), "\"new\\012line\"");
    EXPECT_EQ(c_string("what?" "?!"), "\"what?\\?!\"");
    EXPECT_EQ(c_string("\xc3\xa9"), "\"\\303\\251\"");
    EXPECT_EQ(c_string("\x7f\x1f~"), "\"\\177\\037~\"");
    EXPECT_EQ(assembler_string("a\"b\\c d"), "a\\\"b\\\\c d");
    EXPECT_EQ(c_string(assembler_string("x\"y")), "\"x\\\\\\\"y\"");
    EXPECT_TRUE(includable("/tmp/a b/c.bin"));
    EXPECT_FALSE(includable("/tmp/a\"b"));
    EXPECT_FALSE(includable("C:\\x"));
    EXPECT_FALSE(includable(""));
}

embedding logo()
{
    embedding array;
    array.name = "logo_png";
    array.file = "/src/logo.png";
    array.from = "logo.png";
    array.prefix = "mkbin";
    return array;
}

TEST(Texts, TheHeaderNamesTheArrayItsSizeAndTheShippedHeader)
{
    embedding array = logo();
    array.prefix = "wlm/glsl";
    array.null_terminated = true;
    EXPECT_EQ(declaration_text(array, {1234, 0}),
              "/* Made by mkhdr from logo.png; do not edit. */\n"
              "#ifndef MKBIN_H_logo_png_IN_wlm_glsl\n"
              "#define MKBIN_H_logo_png_IN_wlm_glsl\n"
              "#define MKBIN_NAME logo_png\n"
              "#define MKBIN_SIZE 1234\n"
              "#define MKBIN_NULL_TERMINATED\n"
              "#include \"mkbin/declare-array.h\"\n"
              "#endif\n");
    // Headers of one name in folders that differ in a digit guard apart.
    array.prefix = "p1";
    const std::string first = declaration_text(array, {1, 0});
    array.prefix = "p2";
    EXPECT_NE(first.substr(0, 90), declaration_text(array, {1, 0}).substr(0, 90));
}

TEST(Texts, TheSourceChangesWithTheBytesAndCarriesTheOptions)
{
    embedding array = logo();
    array.items = "/build/logo_png.ARR";
    array.align = "64";
    array.section = ".mkbin_data";
    array.is_private = true;
    EXPECT_EQ(definition_text(array, {3, 0xabc}),
              "/* Made by mkhdr from logo.png; do not edit.\n"
              " * Bytes 0000000000000abc */\n"
              "#define MKBIN_NAME logo_png\n"
              "#define MKBIN_SIZE 3\n"
              "#define MKBIN_INCBIN_FILE \"/src/logo.png\"\n"
              "#define MKBIN_BYTES \"0000000000000abc\"\n"
              "#define MKBIN_EMBED_FILE \"/src/logo.png\"\n"
              "#define MKBIN_ITEMS \"/build/logo_png.ARR\"\n"
              "#define MKBIN_ALIGN 64\n"
              "#define MKBIN_SECTION \".mkbin_data\"\n"
              "#define MKBIN_PRIVATE\n"
              "#include \"mkbin/define-array.h\"\n");
    EXPECT_NE(definition_text(array, {3, 0xabd}), definition_text(array, {3, 0xabc}));
}

TEST(Texts, ACommentCanNotBeClosedByTheFileName)
{
    embedding array = logo();
    array.from = "a*/b\nc";
    std::string text = declaration_text(array, {0, 0});
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "/* Made by mkhdr from a*?b?c; do not edit. */\n");
    // Nor opened again, nor made of what is not UTF-8, nor turned around.
    array.from = "d/*x \xff \xc0\x80 \xe2\x80\xae \xc3\xa4";
    text = definition_text(array, {0, 0});
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "/* Made by mkhdr from d/?x ? ?? ? \xc3\xa4; do not edit.\n");
    array.file = "/odd\"name";
    EXPECT_EQ(definition_text(array, {0, 0}).find("MKBIN_EMBED_FILE"), std::string::npos);
}

struct LineCase {
    std::string what;
    std::vector<std::string> arguments;
    std::string fault;
};

class CommandLines : public testing::TestWithParam<LineCase> {};

TEST_P(CommandLines, AreRefusedWithTheirReason)
{
    writer_request request;
    std::string fault = GetParam().fault;
    const std::string folder = fs::current_path().generic_string();
    if (fault.find("DIR") != std::string::npos)
        fault.replace(fault.find("DIR"), 3, folder);
    EXPECT_EQ(parse_command_line(GetParam().arguments, request), fault);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, CommandLines,
    testing::Values(
        LineCase{"FourOperands", {"n", "f", "h", "s"}, ""},
        LineCase{"OptionsEndAtTheDoubleDash", {"--align", "8", "--", "n", "--f", "h", "s"}, ""},
        LineCase{"ThreeOperands", {"n", "f", "h"}, "give NAME, FILE, HEADER and SOURCE (see mkhdr --help)"},
        LineCase{"FiveOperands", {"n", "f", "h", "s", "t"}, "give NAME, FILE, HEADER and SOURCE (see mkhdr --help)"},
        LineCase{"OptionWithoutValue", {"n", "f", "h", "s", "--align"}, "the option --align needs a value"},
        LineCase{"OptionTakesAnOperand", {"--section", "n", "f", "h", "s"}, "give NAME, FILE, HEADER and SOURCE (see mkhdr --help)"},
        LineCase{"UnknownOption", {"--colour", "n", "f", "h", "s"}, "no option --colour"},
        LineCase{"Keyword", {"int", "f", "h", "s"}, "'int' is a C or C++ keyword: give the array another name"},
        LineCase{"BadAlignment", {"--align", "3", "n", "f", "h", "s"}, "the alignment '3' is not a power of two from 1 to 4096"},
        LineCase{"HeaderIsSource", {"n", "f", "same", "same"}, "HEADER and SOURCE are the same file"},
        LineCase{"FolderWithItsOptions", {"--folder", "--glob", "*.png", "--exclude", ".git", "--base", "b",
                                          "--require-match", "--depfile", "d", "--align", "8", "n", "f", "h", "s"}, ""},
        LineCase{"WalkWithoutAFolder", {"--index", "--glob", "*", "n", "f", "h", "s"},
                 "--base, --glob, --exclude, --require-match and the depfiles choose and follow the files of a "
                 "folder: give --folder"},
        LineCase{"FolderWithItems", {"--folder", "--items", "x.ARR", "n", "f", "h", "s"},
                 "an index of a folder defines its arrays by .incbin or #embed, without --items"},
        LineCase{"MakeDepfileWithoutAFolder", {"--make-depfile", "d", "n", "f", "h", "s"},
                 "--base, --glob, --exclude, --require-match and the depfiles choose and follow the files of a "
                 "folder: give --folder"},
        LineCase{"GlobOfAFolder", {"--folder", "--glob", "sub/", "n", "f", "h", "s"},
                 "the pattern 'sub/' is not a file's name, after a folder of plain names"},
        LineCase{"ItemsThatCanNotBeIncluded", {"--items", "a\"b.ARR", "n", "f", "h", "s"}, "the array text DIR/a\"b.ARR can't be named in an #include line"},
        LineCase{"PrivateAndExported", {"--private", "--dll-export", "n", "f", "h", "s"}, "an array is --private or --dll-export, not both"},
        LineCase{"IndexNullTerminated", {"--index", "--null-terminated", "n", "f", "h", "s"},
                 "an index takes no option but --prefix, --private and --dll-export: its files' arrays take theirs"},
        LineCase{"SectionOfTwoLines", {"--section", "a\nb", "n", "f", "h", "s"}, "the section 'a?b' is not a section name (letters, digits, _ . $)"},
        LineCase{"PrefixOfTwoLines", {"--prefix", "a\rb", "n", "f", "h", "s"},
                 "the include folder 'a?b' is not a relative folder of plain names (letters, digits, _ + - . and /)"},
        LineCase{"NameOfTwoLines", {"a\nb", "f", "h", "s"}, "'a?b' is not a C identifier: give the array another name"},
        LineCase{"GlobInAFolderPattern", {"--folder", "--glob", "*/x.png", "n", "f", "h", "s"},
                 "the pattern '*/x.png' is not a file's name, after a folder of plain names"}),
    [](const testing::TestParamInfo<LineCase> &info) { return info.param.what; });

// An index's list: a line a file, the array, a blank, and its name.
struct ListCase {
    std::string what;
    std::string list;
    std::string fault; // the start of the reason, or empty
    std::vector<std::string> names; // in the index's order
};

class IndexLists : public testing::TestWithParam<ListCase> {};

TEST_P(IndexLists, AreReadIntoNamesInTheOrderOfTheirBytes)
{
    const ListCase &c = GetParam();
    std::vector<index_entry> entries;
    const std::string fault = read_index_list(c.list, entries);
    EXPECT_EQ(fault.substr(0, c.fault.size()), c.fault) << c.what;
    EXPECT_EQ(fault.empty(), c.fault.empty()) << c.what << ": " << fault;
    if (c.fault.empty()) {
        std::vector<std::string> names;
        for (const index_entry &entry : entries)
            names.push_back(entry.name);
        EXPECT_EQ(names, c.names) << c.what;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Lists, IndexLists,
    testing::Values(
        ListCase{"Empty", "", "", {}},
        ListCase{"BytesNotSignedCharacters", "a_1 z.txt\na_2 \xc3\xa4hm.txt\na_3 Z.txt\na_4 sub dir/b c\n", "",
                 {"Z.txt", "sub dir/b c", "z.txt", "\xc3\xa4hm.txt"}},
        ListCase{"ALastLineWithoutItsEnd", "a_1 b\na_2 a", "", {"a", "b"}},
        ListCase{"ANameThatIsAPrefixOfAnother", "a_1 ab\na_2 a\na_3 a/b", "", {"a", "a/b", "ab"}},
        ListCase{"TwoFilesOfOneName", "a_1 x\na_2 x\n", "two files have the name 'x'", {}},
        ListCase{"NoName", "a_1\n", "the line 'a_1' of the list names no file", {}},
        ListCase{"BadArray", "a-1 x\n", "'a-1' is not a C identifier", {}},
        ListCase{"EmptyName", "a_1 \n", "an empty name", {}},
        ListCase{"ParentFolder", "a_1 ../x\n", "the name '../x' is not a path below the index's folder", {}},
        ListCase{"TrailingSlash", "a_1 x/\n", "the name 'x/' is not a path below", {}},
        ListCase{"Absolute", "a_1 /x\n", "the name '/x' is not a path below", {}},
        ListCase{"Dot", "a_1 a/./x\n", "the name 'a/./x' is not a path below", {}},
        ListCase{"CarriageReturn", "a_1 x\r\n", "the name 'x?' holds the end of a line", {}},
        ListCase{"ZeroByte", std::string("a_1 a\0b\n", 8), "the name 'a?b' holds a zero byte", {}}),
    [](const testing::TestParamInfo<ListCase> &info) { return info.param.what; });

// An index named `name` whose arrays' headers are in the folder `prefix`.
embedding index_named(const std::string &name, const std::string &prefix)
{
    embedding index;
    index.name = name;
    index.prefix = prefix;
    return index;
}

TEST(Texts, TheIndexHeaderNamesTheIndexAndItsCount)
{
    EXPECT_EQ(index_declaration_text(index_named("assets", "mkbin/ui"), 2),
              "/* Made by mkhdr: the index assets of 2 files; do not edit. */\n"
              "#ifndef MKBIN_INDEX_assets_IN_mkbin_ui\n#define MKBIN_INDEX_assets_IN_mkbin_ui\n"
              "#define MKBIN_INDEX assets\n#define MKBIN_INDEX_COUNT 2\n"
              "#include \"mkbin/declare-index.h\"\n#endif\n");
}

TEST(Texts, TheIndexSourceHoldsTheEntriesInOrder)
{
    std::vector<index_entry> entries;
    ASSERT_EQ(read_index_list("assets_b b \"q\".txt\nassets_a a\\\xc3\xa4\n", entries), "");
    EXPECT_EQ(index_definition_text(index_named("assets", "mkbin"), entries),
              "/* Made by mkhdr: the index assets of 2 files; do not edit. */\n"
              "#define MKBIN_INDEX_DEFINING\n#include \"mkbin/assets.h\"\n#include \"mkbin/assets_a.h\"\n#include \"mkbin/assets_b.h\"\n\n"
              "const struct mkbin_entry assets_entries[2] = {\n"
              "    {\"a\\\\\\303\\244\", 4, assets_a, assets_a_size},\n"
              "    {\"b \\\"q\\\".txt\", 9, assets_b, assets_b_size},\n};\n");
    EXPECT_EQ(index_definition_text(index_named("none", "mkbin"), {}),
              "/* Made by mkhdr: the index none of 0 files; do not edit. */\n"
              "#define MKBIN_INDEX_DEFINING\n#include \"mkbin/none.h\"\n\nconst struct mkbin_entry none_entries[1] = {\n"
              "    {0, 0, 0, 0},\n};\n");
}

// A PRIVATE index is hidden from what links a shared library; a PUBLIC one
// of a DLL is exported from it.
TEST(Texts, TheIndexSourceSaysHowTheEntriesAreSeen)
{
    embedding hidden = index_named("x", "mkbin");
    hidden.is_private = true;
    embedding exported = index_named("x", "mkbin");
    exported.dll_export = true;
    const std::string start = "/* Made by mkhdr: the index x of 0 files; do not edit. */\n"
                              "#define MKBIN_INDEX_DEFINING\n";
    EXPECT_EQ(index_definition_text(hidden, {}).substr(0, start.size() + 22), start + "#define MKBIN_PRIVATE\n");
    EXPECT_EQ(index_definition_text(exported, {}).substr(0, start.size() + 25), start + "#define MKBIN_DLL_EXPORT\n");
}

TEST(Files, AreReadWholeForTheirSizeAndHash)
{
    TempDir dir;
    write_file(dir / "a", "hello");
    write_file(dir / "b", "hellp");
    file_facts a, b;
    EXPECT_EQ(read_file_facts(dir / "a", a), "");
    EXPECT_EQ(read_file_facts(dir / "b", b), "");
    EXPECT_EQ(a.size, 5u);
    EXPECT_NE(a.hash, b.hash);
    // Whole words of the four lanes, and a tail, both count.
    write_file(dir / "c", std::string(64, 'x') + "y");
    write_file(dir / "d", std::string(64, 'x') + "z");
    file_facts c, d;
    read_file_facts(dir / "c", c);
    read_file_facts(dir / "d", d);
    EXPECT_NE(c.hash, d.hash);
    write_file(dir / "e", "y" + std::string(64, 'x'));
    write_file(dir / "f", "z" + std::string(64, 'x'));
    file_facts e, f;
    read_file_facts(dir / "e", e);
    read_file_facts(dir / "f", f);
    EXPECT_NE(e.hash, f.hash);
    EXPECT_EQ(read_file_facts(dir.path, a), dir.path + " is a folder, not a file");
    EXPECT_NE(read_file_facts(dir / "none", a), "");
}

TEST(Files, AreWrittenOnlyWhenTheirTextChanges)
{
    TempDir dir;
    std::string path = dir / "sub/text.h";
    EXPECT_EQ(write_if_changed(path, "one"), "");
    EXPECT_EQ(read_file(path), "one");
    fs::file_time_type old = fs::last_write_time(path) - std::chrono::hours(1);
    fs::last_write_time(path, old);
    EXPECT_EQ(write_if_changed(path, "one"), "");
    EXPECT_EQ(fs::last_write_time(path), old);
    EXPECT_EQ(write_if_changed(path, "two"), "");
    EXPECT_EQ(read_file(path), "two");
    EXPECT_FALSE(fs::exists(path + ".new"));
    write_file(dir / "file", "x");
    EXPECT_NE(write_if_changed(dir / "file/text.h", "one"), "");
}

TEST(Digests, AreTheSha1OfTheBytes)
{
    // The test vectors of FIPS 180, and lengths around a block's padding.
    EXPECT_EQ(sha1_hex(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(sha1_hex("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(sha1_hex("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    EXPECT_EQ(sha1_hex(std::string(55, 'a')), "c1c8bbdc22796e28c0e15163d20899b65621d65a");
    EXPECT_EQ(sha1_hex(std::string(64, 'a')), "0098ba824b5c16427bd7a1122a5a442a25ec644d");
    EXPECT_EQ(sha1_hex(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
    // The CMake functions name an index's arrays by string(SHA1) alike.
    EXPECT_EQ(index_array_name("assets", "assets/a.txt"), "assets_a120eba3b9b6c83e");
}

struct GlobCase {
    std::string what;
    std::string pattern;
    std::string text;
    bool matches;
};

class Globs : public testing::TestWithParam<GlobCase> {};

TEST_P(Globs, MatchAsTheShellDoes)
{
    EXPECT_EQ(glob_match(GetParam().pattern, GetParam().text), GetParam().matches)
        << GetParam().pattern << " on " << GetParam().text;
}

INSTANTIATE_TEST_SUITE_P(
    Patterns, Globs,
    testing::Values(GlobCase{"StarTakesNothing", "*", "", true}, GlobCase{"StarTakesAHiddenName", "*", ".hidden", true},
                    GlobCase{"Extension", "*.frag", "a.frag", true}, GlobCase{"ExtensionNotLast", "*.frag", "a.frag.tmp", false},
                    GlobCase{"ExtensionWithoutItsDot", "*.frag", "frag", false},
                    GlobCase{"StarsTakeTurns", "a*b*c", "aXbYbZc", true}, GlobCase{"StarsAndNoEnd", "a*b*c", "aXbYcZ", false},
                    GlobCase{"QuestionMark", "?.txt", "a.txt", true}, GlobCase{"QuestionMarkTakesOne", "?.txt", ".txt", false},
                    GlobCase{"Set", "[ab].x", "b.x", true}, GlobCase{"OutOfTheSet", "[ab].x", "c.x", false},
                    GlobCase{"NegatedSet", "[!ab].x", "c.x", true}, GlobCase{"CaretNegates", "[^ab].x", "a.x", false},
                    GlobCase{"Range", "[a-c]", "b", true}, GlobCase{"OutOfTheRange", "[a-c]", "d", false},
                    GlobCase{"BracketFirstInASet", "[]]", "]", true},
                    GlobCase{"DashLastInASet", "[a-]x", "-x", true}, GlobCase{"DashLastKeepsTheSet", "[a-]x", "ax", true},
                    GlobCase{"DashLastIsNoRange", "[a-]x", "bx", false}, GlobCase{"UnclosedSetIsPlain", "[a", "[a", true},
                    GlobCase{"TwoStars", "**", "x", true}, GlobCase{"EmptyOnEmpty", "", "", true},
                    GlobCase{"EmptyOnAName", "", "x", false}, GlobCase{"BytesAbove127", "\xc3\xa4*", "\xc3\xa4hm", true}),
    [](const testing::TestParamInfo<GlobCase> &info) { return info.param.what; });

TEST(Depfiles, NameEveryInputAndEachAsATargetOfNoRule)
{
    EXPECT_EQ(depfile_text({"out/a.h", "out/a.c"}, {"/p/assets", "/p/assets/b c#1$.txt"}, depfile_reader::ninja),
              "out/a.h out/a.c: \\\n  /p/assets \\\n  /p/assets/b\\ c\\#1$$.txt\n"
              "\n/p/assets:\n\n/p/assets/b\\ c\\#1$$.txt:\n");
    EXPECT_EQ(depfile_text({"x.d"}, {}, depfile_reader::ninja), "x.d:\n");
    EXPECT_EQ(depfile_text({"x.d"}, {"/p/a"}, depfile_reader::make), "x.d: \\\n  /p/a\n\n/p/a: ;\n");
}

struct DepfileNameCase {
    std::string what;
    std::string path;
    depfile_reader reader;
    std::string written; // the name in the rule, or why it is refused
};

class DepfileNames : public testing::TestWithParam<DepfileNameCase> {};

TEST_P(DepfileNames, AreEscapedForTheirReaderOrRefused)
{
    const DepfileNameCase &c = GetParam();
    const std::string fault = depfile_fault(c.path, c.reader);
    if (c.written.front() == '(') {
        EXPECT_EQ(fault, "the file " + one_line(c.path) + " can't be named in the depfile that " +
                             (c.reader == depfile_reader::make ? "make" : "Ninja") + " reads " + c.written);
        return;
    }
    EXPECT_EQ(fault, "");
    EXPECT_EQ(depfile_text({"t"}, {c.path}, c.reader).substr(0, 7 + c.written.size()), "t: \\\n  " + c.written);
}

INSTANTIATE_TEST_SUITE_P(
    Readers, DepfileNames,
    testing::Values(
        DepfileNameCase{"MakeColon", "/d/co:lon", depfile_reader::make, "/d/co\\:lon"},
        DepfileNameCase{"MakePatterns", "/d/a|*?[b]", depfile_reader::make, "/d/a\\|\\*\\?\\[b\\]"},
        DepfileNameCase{"MakeBlankTabHash", "/d/a b\tc#", depfile_reader::make, "/d/a\\ b\\\tc\\#"},
        DepfileNameCase{"MakeDollarPercent", "/d/$%", depfile_reader::make, "/d/$$%"},
        DepfileNameCase{"MakeBackslashBeforeALetter", "/d/a\\b", depfile_reader::make, "/d/a\\b"},
        DepfileNameCase{"MakeSemicolon", "/d/semi;", depfile_reader::make, "(it holds ';')"},
        DepfileNameCase{"MakeEquals", "/d/a=b", depfile_reader::make, "(it holds '=')"},
        DepfileNameCase{"MakeLineEnd", "/d/a\nb", depfile_reader::make, "(it holds '?')"},
        DepfileNameCase{"MakeTrailingBackslash", "/d/end\\", depfile_reader::make, "(it ends in a backslash)"},
        DepfileNameCase{"MakeBackslashBeforeABlank", "/d/a\\ b", depfile_reader::make, "(a backslash before ' ')"},
        DepfileNameCase{"MakeArchiveMember", "/d/paren(x)", depfile_reader::make,
                        "(it reads a name that ends in (...) as a member of an archive)"},
        DepfileNameCase{"MakeHome", "~d/x", depfile_reader::make, "(it reads a name that begins with ~ as a home folder)"},
        DepfileNameCase{"NinjaColonAndParens", "/d/co:lon(x)", depfile_reader::ninja, "/d/co:lon(x)"},
        DepfileNameCase{"NinjaBlankHashDollar", "/d/a b#$", depfile_reader::ninja, "/d/a\\ b\\#$$"},
        DepfileNameCase{"NinjaEquals", "/d/a=b", depfile_reader::ninja, "/d/a=b"},
        DepfileNameCase{"NinjaQuote", "/d/a'b", depfile_reader::ninja, "(it holds ''')"},
        DepfileNameCase{"NinjaDoubleQuote", "/d/a\"b", depfile_reader::ninja, "(it holds '\"')"},
        DepfileNameCase{"NinjaStar", "/d/a*", depfile_reader::ninja, "(it holds '*')"},
        DepfileNameCase{"NinjaPipe", "/d/a|b", depfile_reader::ninja, "(it holds '|')"},
        DepfileNameCase{"NinjaBacktick", "/d/a`b", depfile_reader::ninja, "(it holds '`')"},
        DepfileNameCase{"NinjaTab", "/d/a\tb", depfile_reader::ninja, "(it holds '\t')"},
        DepfileNameCase{"NinjaTrailingBackslash", "/d/end\\", depfile_reader::ninja, "(it ends in a backslash)"},
        DepfileNameCase{"NinjaBackslashBeforeAHash", "/d/a\\#", depfile_reader::ninja, "(a backslash before '#')"}),
    [](const testing::TestParamInfo<DepfileNameCase> &info) { return info.param.what; });

TEST(Texts, TheSourceOfAFoldersIndexDefinesEachArrayThenTheEntries)
{
    embedding index = index_named("gl", "mkbin");
    index.align = "16";
    index.is_private = true;
    folder_entry a{{"gl_1", "a.vert"}, "/p/a.vert", {3, 0x1234}};
    folder_entry b{{"gl_2", "b.frag"}, "/p/b.frag", {0, 0x5678}};
    EXPECT_EQ(folder_index_definition_text(index, {a, b}),
              "/* Made by mkhdr: the index gl of 2 files; do not edit. */\n"
              "#define MKBIN_INDEX_DEFINING\n#define MKBIN_PRIVATE\n#include \"mkbin/gl.h\"\n"
              "#undef MKBIN_PRIVATE\n#undef MKBIN_DLL_EXPORT\n"
              // Every array in a line on the road of .incbin,
              "#define MKBIN_ALIGN 16\n#define MKBIN_PRIVATE\n#define MKBIN_MANY\n"
              "#include \"mkbin/define-array.h\"\n#ifdef MKBIN_INCBIN_ARRAY\n"
              "/* a.vert, bytes 0000000000001234 */\n"
              "MKBIN_INCBIN_BYTES_ARRAY(gl_1, 3, \"/p/a.vert\", \"0000000000001234\")\n"
              "/* b.frag, bytes 0000000000005678 */\nMKBIN_EMPTY_ARRAY(gl_2)\n"
              // else each through the shipped header.
              "#else\n#undef MKBIN_MANY\n"
              "#define MKBIN_NAME gl_1\n#define MKBIN_SIZE 3\n#define MKBIN_INCBIN_FILE \"/p/a.vert\"\n"
              "#define MKBIN_BYTES \"0000000000001234\"\n#define MKBIN_EMBED_FILE \"/p/a.vert\"\n#define MKBIN_ALIGN 16\n#define MKBIN_PRIVATE\n"
              "#include \"mkbin/define-array.h\"\n"
              "#define MKBIN_NAME gl_2\n#define MKBIN_SIZE 0\n#define MKBIN_INCBIN_FILE \"/p/b.frag\"\n"
              "#define MKBIN_BYTES \"0000000000005678\"\n#define MKBIN_EMBED_FILE \"/p/b.frag\"\n#define MKBIN_ALIGN 16\n#define MKBIN_PRIVATE\n"
              "#include \"mkbin/define-array.h\"\n#endif\n"
              "\nconst struct mkbin_entry gl_entries[2] = {\n"
              "    {\"a.vert\", 6, gl_1, 3},\n    {\"b.frag\", 6, gl_2, 0},\n};\n");
    // A zero behind each array: one more byte, and no empty array.
    index.null_terminated = true;
    const std::string text = folder_index_definition_text(index, {a, b});
    EXPECT_NE(text.find("#define MKBIN_NULL_TERMINATED\n#define MKBIN_ALIGN 16\n"), std::string::npos) << text;
    EXPECT_NE(text.find("MKBIN_INCBIN_BYTES_ARRAY(gl_1, 4, \"/p/a.vert\", \"0000000000001234\")\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("MKBIN_INCBIN_BYTES_ARRAY(gl_2, 1, \"/p/b.frag\", \"0000000000005678\")\n"),
              std::string::npos)
        << text;
}

// A folder walked for an index: what it takes and leaves, and the names.
TEST(Folders, AreWalkedForTheFilesThePatternsTake)
{
    TempDir dir;
    for (const char *file : {"gl/a.vert", "gl/b.frag", "gl/sub/c.frag", "gl/sub/d.tmp", "gl/.git/HEAD",
                             "gl/deep er/\xc3\x84hm.frag"}) {
        fs::create_directories(fs::path(dir / file).parent_path());
        write_file(dir / file, file);
    }
    fs::create_directories(dir / "gl/empty");
    const std::string root = fs::path(dir / "gl").lexically_normal().generic_string();
    std::vector<folder_entry> entries;
    std::vector<std::string> inputs;
    auto names = [&] {
        std::vector<std::string> listed;
        for (const folder_entry &entry : entries)
            listed.push_back(entry.entry.name);
        return listed;
    };
    index_walk walk;
    walk.base = dir.path;
    walk.excludes = {".git", "*.tmp"};
    ASSERT_EQ(find_folder_files(root, "gl", walk, entries, inputs), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"gl/a.vert", "gl/b.frag", "gl/deep er/\xc3\x84hm.frag",
                                                 "gl/sub/c.frag"}));
    EXPECT_EQ(inputs, (std::vector<std::string>{root, root + "/a.vert", root + "/b.frag", root + "/deep er",
                                                root + "/deep er/\xc3\x84hm.frag", root + "/empty", root + "/sub",
                                                root + "/sub/c.frag"}));
    EXPECT_EQ(entries[0].entry.array, index_array_name("gl", "gl/a.vert"));
    EXPECT_EQ(entries[0].file, root + "/a.vert");
    EXPECT_EQ(entries[0].facts.size, 9u);

    walk.base = root;
    walk.globs = {"sub/*.frag", "*.vert"};
    ASSERT_EQ(find_folder_files(root, "gl", walk, entries, inputs), "");
    EXPECT_EQ(names(), (std::vector<std::string>{"a.vert", "sub/c.frag"}));

    walk.globs = {"*.vert", "*.png"};
    walk.require_match = true;
    EXPECT_EQ(find_folder_files(root, "gl", walk, entries, inputs), "no file of " + root + " matches '*.png'");
    walk.base = root + "/sub";
    walk.require_match = false;
    EXPECT_EQ(find_folder_files(root, "gl", walk, entries, inputs),
              root + "/a.vert is not below the base folder " + root + "/sub: give --base");
    EXPECT_EQ(find_folder_files(root + "/none", "gl", walk, entries, inputs),
              "the folder " + root + "/none does not exist");
    EXPECT_EQ(find_folder_files(root + "/a.vert", "gl", walk, entries, inputs),
              "the folder " + root + "/a.vert is not a folder");
}

TEST(Folders, PatternsTakeNamesAtEveryDepthAndExcludesPaths)
{
    TempDir dir;
    for (const char *file : {"d/ab.txt", "d/sub/ab.txt", "d/sub/x.txt", "d/sub/x.tmp", "d/-x", "d/ax", "d/bx"}) {
        fs::create_directories(fs::path(dir / file).parent_path());
        write_file(dir / file, file);
    }
    fs::create_symlink("gone", dir / "d/dangling");
    const std::string root = fs::path(dir / "d").lexically_normal().generic_string();
    std::vector<folder_entry> entries;
    std::vector<std::string> inputs;
    auto names = [&](index_walk walk) {
        walk.base = root;
        EXPECT_EQ(find_folder_files(root, "d", walk, entries, inputs), "");
        std::vector<std::string> listed;
        for (const folder_entry &entry : entries)
            listed.push_back(entry.entry.name);
        return listed;
    };
    index_walk walk;
    walk.globs = {"a?.txt"};
    EXPECT_EQ(names(walk), (std::vector<std::string>{"ab.txt", "sub/ab.txt"}));
    walk.globs = {"[a-]*"};
    EXPECT_EQ(names(walk), (std::vector<std::string>{"-x", "ab.txt", "ax", "sub/ab.txt"}));
    walk.globs = {};
    walk.excludes = {"sub/x.txt", "x.tmp", "*x"};
    // A dangling link is no file, and refuses nothing.
    EXPECT_EQ(names(walk), (std::vector<std::string>{"ab.txt", "sub/ab.txt"}));
    EXPECT_EQ(glob_fault("d[1]/*.txt"), "the pattern 'd[1]/*.txt' is not a file's name, after a folder of plain names");
    EXPECT_EQ(glob_fault("d/*.txt"), "");

    // An empty folder is an empty index.
    fs::create_directories(dir / "empty");
    walk.base = dir / "empty";
    EXPECT_EQ(find_folder_files(dir / "empty", "e", walk, entries, inputs), "");
    EXPECT_TRUE(entries.empty());
}

} // namespace
