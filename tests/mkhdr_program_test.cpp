// mkhdr as the build routes run it: the files it writes, what it refuses
// with which message and status, and what it leaves untouched.
#include "test_support.h"

#include <filesystem>

namespace {

namespace fs = std::filesystem;

class MkhdrProgram : public MkhdrTest {};

TEST_F(MkhdrProgram, WritesTheHeaderAndTheSourceOfTheArray)
{
    put("logo.png", "abc");
    RunResult result = mkhdr({"logo_png", "logo.png", "include/mkbin/logo_png.h", "logo_png.c"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(files(), (std::set<std::string>{"logo.png", "include/mkbin/logo_png.h", "logo_png.c"}));
    EXPECT_EQ(got("include/mkbin/logo_png.h"),
              "/* Made by mkhdr from logo.png; do not edit. */\n"
              "#ifndef MKBIN_H_logo_png_IN_mkbin\n#define MKBIN_H_logo_png_IN_mkbin\n"
              "#define MKBIN_NAME logo_png\n#define MKBIN_SIZE 3\n"
              "#include \"mkbin/declare-array.h\"\n#endif\n");
    std::string source = got("logo_png.c");
    EXPECT_EQ(source.substr(0, source.find('\n')), "/* Made by mkhdr from logo.png; do not edit.");
    std::string file = fs::path(dir / "logo.png").lexically_normal().generic_string();
    EXPECT_NE(source.find("#define MKBIN_INCBIN_FILE \"" + file + "\"\n"), std::string::npos) << source;
}

TEST_F(MkhdrProgram, WritesTheArrayTextAsMkarrDoes)
{
    put("fw.bin", std::string("\x00\xff\x0a\x1a\x41\x42\x43\x44\x45", 9));
    ASSERT_EQ(run_program(mkarr_path, {"fw.bin", "fw_bin.ARR"}, dir.path).status, 0);
    RunResult result = mkhdr({"--write-items", "out/fw_bin.ARR", "fw_bin", "fw.bin", "out/fw_bin.h", "out/fw_bin.c"});
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(got("out/fw_bin.ARR"), got("fw_bin.ARR"));
    EXPECT_NE(got("out/fw_bin.c").find("#define MKBIN_ITEMS \""), std::string::npos);
}

TEST_F(MkhdrProgram, LeavesFilesWhoseTextIsTheSameUntouched)
{
    put("a.bin", "12345");
    std::vector<std::string> args = {"--write-items", "a.ARR", "a", "a.bin", "a.h", "a.c"};
    ASSERT_EQ(mkhdr(args).status, 0);
    fs::file_time_type old = fs::last_write_time(dir / "a.h") - std::chrono::hours(1);
    for (const char *name : {"a.h", "a.c", "a.ARR"})
        fs::last_write_time(dir / name, old);
    ASSERT_EQ(mkhdr(args).status, 0);
    for (const char *name : {"a.h", "a.c", "a.ARR"})
        EXPECT_EQ(fs::last_write_time(dir / name), old) << name;
    // New bytes of the same size: the source and the text, not the header.
    put("a.bin", "12346");
    ASSERT_EQ(mkhdr(args).status, 0);
    EXPECT_EQ(fs::last_write_time(dir / "a.h"), old);
    EXPECT_NE(fs::last_write_time(dir / "a.c"), old);
    EXPECT_NE(fs::last_write_time(dir / "a.ARR"), old);
    EXPECT_EQ(files(), (std::set<std::string>{"a.bin", "a.h", "a.c", "a.ARR"}));
}

TEST_F(MkhdrProgram, WritesAnIndexOfTheListedArrays)
{
    put("assets.list", "assets_2 b.txt\nassets_1 a b/c.txt\n");
    RunResult result = mkhdr({"--index", "assets", "assets.list", "include/mkbin/assets.h", "assets.c"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(files(), (std::set<std::string>{"assets.list", "include/mkbin/assets.h", "assets.c"}));
    EXPECT_EQ(got("include/mkbin/assets.h").substr(0, 60), "/* Made by mkhdr: the index assets of 2 files; do not edit. ");
    EXPECT_NE(got("assets.c").find("{\"a b/c.txt\", 9, assets_1, assets_1_size},\n"
                                   "    {\"b.txt\", 5, assets_2, assets_2_size},"),
              std::string::npos)
        << got("assets.c");
}

TEST_F(MkhdrProgram, WritesTheIndexOfAFolderWithItsArraysAndWhatItHangsOn)
{
    put("assets/b.txt", "bb");
    put("assets/sub dir/a.txt", "a");
    const std::vector<std::string> args = {"--folder", "--depfile", "out/assets.d", "--make-depfile", "out/make.d",
                                           "--", "assets", "assets", "out/include/mkbin/assets.h", "out/assets.c"};
    RunResult result = mkhdr(args);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out + result.err, "");
    EXPECT_EQ(files(), (std::set<std::string>{"assets/b.txt", "assets/sub dir/a.txt", "out/include/mkbin/assets.h",
                                              "out/assets.c", "out/assets.d", "out/make.d"}));
    const std::string source = got("out/assets.c");
    EXPECT_NE(source.find("    {\"assets/b.txt\", 12, assets_"), std::string::npos) << source;
    EXPECT_LT(source.find("\"assets/b.txt\""), source.find("\"assets/sub dir/a.txt\"")) << source;
    const std::string root = fs::path(dir / "assets").lexically_normal().generic_string();
    EXPECT_EQ(got("out/assets.d").substr(0, got("out/assets.d").find('\n') + 1),
              "out/include/mkbin/assets.h out/assets.c: \\\n");
    EXPECT_NE(got("out/assets.d").find(root + "/sub\\ dir/a.txt:\n"), std::string::npos) << got("out/assets.d");
    EXPECT_EQ(got("out/make.d").substr(0, 13), "out/make.d: \\");
    EXPECT_NE(got("out/make.d").find(root + "/sub\\ dir/a.txt: ;\n"), std::string::npos) << got("out/make.d");

    // Run again on the same bytes, the index is left as it was, and so is
    // Ninja's rule; make's is written at every run, as the time the index
    // was last made.
    const fs::file_time_type old = fs::last_write_time(dir / "out/assets.c") - std::chrono::hours(1);
    for (const char *name : {"out/assets.c", "out/include/mkbin/assets.h", "out/assets.d", "out/make.d"})
        fs::last_write_time(dir / name, old);
    ASSERT_EQ(mkhdr(args).status, 0);
    EXPECT_EQ(fs::last_write_time(dir / "out/assets.c"), old);
    EXPECT_EQ(fs::last_write_time(dir / "out/include/mkbin/assets.h"), old);
    EXPECT_EQ(fs::last_write_time(dir / "out/assets.d"), old);
    EXPECT_NE(fs::last_write_time(dir / "out/make.d"), old);
    // New bytes of the same size: the source alone.
    put("assets/b.txt", "bc");
    ASSERT_EQ(mkhdr(args).status, 0);
    EXPECT_NE(fs::last_write_time(dir / "out/assets.c"), old);
    EXPECT_EQ(fs::last_write_time(dir / "out/include/mkbin/assets.h"), old);
}

struct RefusalCase {
    std::string what;
    std::vector<std::string> args;
    std::string message;
};

class MkhdrRefusal : public MkhdrProgram, public testing::WithParamInterface<RefusalCase> {};

TEST_P(MkhdrRefusal, SaysWhyWithStatus1AndWritesNothing)
{
    put("logo.png", "abc");
    put("two.list", "x_1 a\nx_2 a\n");
    RunResult result = mkhdr(GetParam().args);
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "mkhdr: " + in_folder(GetParam().message) + "\n");
    EXPECT_EQ(files(), (std::set<std::string>{"logo.png", "two.list"}));
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, MkhdrRefusal,
    testing::Values(
        RefusalCase{"Keyword", {"int", "logo.png", "a.h", "a.c"}, "'int' is a C or C++ keyword: give the array another name"},
        RefusalCase{"NoIdentifier", {"my-logo", "logo.png", "a.h", "a.c"}, "'my-logo' is not a C identifier: give the array another name"},
        RefusalCase{"Reserved", {"__x", "logo.png", "a.h", "a.c"},
                    "'__x' is reserved to the compiler (a name that starts with _ and a capital letter, "
                    "or holds __): give the array another name"},
        RefusalCase{"Taken_malloc", {"malloc", "logo.png", "a.h", "a.c"},
                    "'malloc' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_strlen", {"strlen", "logo.png", "a.h", "a.c"},
                    "'strlen' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_memcmp", {"memcmp", "logo.png", "a.h", "a.c"},
                    "'memcmp' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_printf", {"printf", "logo.png", "a.h", "a.c"},
                    "'printf' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_exit", {"exit", "logo.png", "a.h", "a.c"},
                    "'exit' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_abs", {"abs", "logo.png", "a.h", "a.c"},
                    "'abs' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_main", {"main", "logo.png", "a.h", "a.c"},
                    "'main' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_NULL", {"NULL", "logo.png", "a.h", "a.c"},
                    "'NULL' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_size_t", {"size_t", "logo.png", "a.h", "a.c"},
                    "'size_t' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_ptrdiff_t", {"ptrdiff_t", "logo.png", "a.h", "a.c"},
                    "'ptrdiff_t' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_max_align_t", {"max_align_t", "logo.png", "a.h", "a.c"},
                    "'max_align_t' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_wint_t", {"wint_t", "logo.png", "a.h", "a.c"},
                    "'wint_t' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_FILE", {"FILE", "logo.png", "a.h", "a.c"},
                    "'FILE' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_linux", {"linux", "logo.png", "a.h", "a.c"},
                    "'linux' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"Taken_unix", {"unix", "logo.png", "a.h", "a.c"},
                    "'unix' is a name of the C library or of the compilers: give the array another name"},
        RefusalCase{"ShippedMacro", {"MKBIN_SIZE", "logo.png", "a.h", "a.c"},
                    "'MKBIN_SIZE' is a name of mkbin's headers (mkbin_entry, mkbin_find_entry, MKBIN_...): give the "
                    "array another name"},
        RefusalCase{"LongerThanAnAssemblerTakes", {std::string(4000, 'a'), "logo.png", "a.h", "a.c"},
                    "the name 'aaaaaaaaaaaaaaaa...' is longer than 255 characters: give the array another name"},
        RefusalCase{"NameOfTwoLines", {"lo\ngo", "logo.png", "a.h", "a.c"},
                    "'lo?go' is not a C identifier: give the array another name"},
        RefusalCase{"OptionWithoutValue", {"logo", "logo.png", "a.h", "a.c", "--align"}, "the option --align needs a value"},
        RefusalCase{"BadSection", {"--section", "x y", "logo", "logo.png", "a.h", "a.c"},
                    "the section 'x y' is not a section name (letters, digits, _ . $)"},
        RefusalCase{"PrefixOutsideItsFolder", {"--prefix", "../up", "logo", "logo.png", "a.h", "a.c"},
                    "the include folder '../up' is not a relative folder of plain names (letters, digits, _ + - . and /)"},
        RefusalCase{"MissingFile", {"logo", "none.png", "a.h", "a.c"}, "can't open DIR/none.png: No such file or directory"},
        RefusalCase{"Folder", {"logo", ".", "a.h", "a.c"}, "DIR is a folder, not a file"},
        RefusalCase{"TooFewOperands", {"logo", "logo.png"}, "give NAME, FILE, HEADER and SOURCE (see mkhdr --help)"},
        RefusalCase{"IndexOfTwoNamesAlike", {"--index", "x", "two.list", "x.h", "x.c"}, "two files have the name 'a'"},
        RefusalCase{"IndexWithAnArraysOption", {"--index", "--align", "4", "x", "two.list", "x.h", "x.c"},
                    "an index takes no option but --prefix, --private and --dll-export: its files' arrays "
                    "take theirs"},
        RefusalCase{"IndexOfNoList", {"--index", "x", ".", "x.h", "x.c"}, "the list DIR is not a file"},
        RefusalCase{"IndexOfNoFolder", {"--folder", "x", "none", "x.h", "x.c"}, "the folder DIR/none does not exist"},
        RefusalCase{"IndexOfAPatternThatTakesNothing", {"--folder", "--glob", "*.frag", "--require-match", "x", ".", "x.h", "x.c"},
                    "no file of DIR matches '*.frag'"},
        RefusalCase{"IndexOfAFileOutsideItsBase", {"--folder", "--base", "sub", "--glob", "logo.png", "x", ".", "x.h", "x.c"},
                    "DIR/logo.png is not below the base folder DIR/sub: give --base"}),
    [](const testing::TestParamInfo<RefusalCase> &info) { return info.param.what; });

TEST_F(MkhdrProgram, AnOutputThatCanNotBeWrittenIsStatus2)
{
    put("logo.png", "abc");
    put("file", "x");
    RunResult result = mkhdr({"logo", "logo.png", "file/logo.h", "logo.c"});
    EXPECT_EQ(result.status, 2);
    EXPECT_EQ(result.err.substr(0, 34), "mkhdr: can't write file/logo.h: No");
    EXPECT_EQ(files(), (std::set<std::string>{"logo.png", "file"}));
}

TEST_F(MkhdrProgram, HelpGoesToStandardOutput)
{
    RunResult result = mkhdr({"--help"});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out.substr(0, 47), "usage: mkhdr [options] NAME FILE HEADER SOURCE\n");
    EXPECT_EQ(result.err, "");
}

} // namespace
