// The whole chain, checked by a real client: a C compiler reads the array
// that mkarr made of mkbin's image, and the program it builds gives the
// image's bytes back.
#include "test_support.h"

#include <cstdlib>

namespace {

class Chain : public ProgramTest {};

TEST_F(Chain, CompiledArrayHoldsTheImage)
{
    if (std::system("command -v cc >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no C compiler (cc) on this machine";

    // Every byte value, a fill run, and a data record cut by a skip record.
    std::string load_file = from_hex("00 00 | 0A 00 00 00 01");
    for (int b = 0; b < 256; b++)
        load_file += static_cast<char>(b);
    load_file += from_hex("| 0F 00 00 11 00 00 00 | 07 00 00 00 00 01 EE"
                          "| 0A 00 00 03 00 FF 80 7F | 05");
    put("prog.TLD", load_file);
    put("dump.c", "#include <stdio.h>\n"
                  "#include \"prog.ARR\"\n"
                  "int main(void)\n"
                  "{\n"
                  "    return fwrite(prog, 1, sizeof prog, stdout)"
                  " != sizeof prog;\n"
                  "}\n");

    ASSERT_EQ(run(mkbin_path, {"prog"}).status, 0);
    ASSERT_EQ(run(mkarr_path, {"prog"}).status, 0);
    const std::string compile = "cd '" + dir.path +
                                "' && cc -std=c99 -Wall -Werror -o dump dump.c";
    ASSERT_EQ(std::system(compile.c_str()), 0);
    RunResult dump = run((dir / "dump").c_str(), {});
    EXPECT_EQ(dump.status, 0);
    EXPECT_EQ(got("prog.BIN").size(), 256 + 17 + 3u);
    EXPECT_TRUE(dump.out == got("prog.BIN"));
}

} // namespace
