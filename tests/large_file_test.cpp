// Files over 2 and 4 GiB, which a 32-bit host opens, reads, positions and
// writes only with large-file support. The inputs are sparse, so that they
// take no room on disk.
#include "test_support.h"

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

constexpr std::uintmax_t four_gib_and_16 = (std::uintmax_t{1} << 32) + 16;

class LargeFiles : public ProgramTest {
protected:
    // `bytes`, then zeros up to 4 GiB + 16 bytes.
    void put_sparse(const std::string &name, const std::string &bytes)
    {
        put(name, bytes);
        fs::resize_file(dir / name, four_gib_and_16);
        ASSERT_EQ(fs::file_size(dir / name), four_gib_and_16);
    }
};

TEST_F(LargeFiles, MkbinOpensALoadFileOf4GiB)
{
    put_sparse("s.TLD", from_hex("00 00 05"));
    RunResult result = run(mkbin_path, {"s"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(got("s.BIN"), "");
    // Knowing a file of that size for what it is, too.
    result = run(mkbin_path, {"s", "s.TLD"});
    EXPECT_EQ(result.out, " -- output file is the input file s.TLD\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(fs::file_size(dir / "s.TLD"), four_gib_and_16);
}

// mkarr would write some 23 GiB of text: its output is a FIFO, closed once
// the first line of items has come through; mkarr writes nothing more,
// reads its input to the end and ends with 255.
TEST_F(LargeFiles, MkarrReadsAnInputOf4GiB)
{
    put_sparse("s.BIN", from_hex("01 02 03 04 05 06 07 08 FF"));
    ASSERT_EQ(mkfifo((dir / "s.ARR").c_str(), 0600), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        alarm(60);
        RunResult result = run_program(mkarr_path, {"s"}, dir.path);
        _exit(result.status == 255 ? 0 : 1);
    }
    int fifo = open((dir / "s.ARR").c_str(), O_RDONLY);
    ASSERT_GE(fifo, 0);
    const std::string wanted = "static char s[] = {\n"
                               "    0x01,0x02,0x03,0x04,0x05,0x06,0x07,0x08,\n"
                               "    0xff,0x00,";
    std::string text;
    char block[256];
    ssize_t got_now;
    while (text.size() < wanted.size() && (got_now = read(fifo, block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(got_now));
    close(fifo);
    int wstatus = 0;
    waitpid(pid, &wstatus, 0);
    EXPECT_EQ(text.substr(0, wanted.size()), wanted);
    EXPECT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0)
        << "mkarr did not end with a failed write";
}

// Writes 2 GiB, so only where it proves something: on 32-bit hosts.
TEST_F(LargeFiles, MkbinWritesAnImageOf2GiB)
{
    if (sizeof(void *) >= 8 && sizeof(long) >= 8)
        GTEST_SKIP() << "a 64-bit host: files over 2 GiB need nothing special here";
    const std::uintmax_t size = (std::uintmax_t{1} << 31) + 16;
    std::string load_file = from_hex("00 00");
    std::uintmax_t left = size;
    while (left > 0) {
        unsigned n = left < 0xFFFF ? static_cast<unsigned>(left) : 0xFFFF;
        load_file += from_hex("0F 00 00");
        load_file += static_cast<char>(n & 0xFF);
        load_file += static_cast<char>(n >> 8);
        load_file += std::string(2, '\0');
        left -= n;
    }
    load_file += from_hex("05");
    put("big.TLD", load_file);
    RunResult result = run(mkbin_path, {"big"});
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(fs::file_size(dir / "big.BIN"), size);
    fs::remove(dir / "big.BIN");
}

} // namespace
