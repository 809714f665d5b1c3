/*
 * Computes two digests: the SHA-1 of a string in memory, from which array names are made, and a
 * quick 64-bit hash of a file read in blocks. SHA-1 pads the bytes to whole 64-byte blocks and
 * runs them in order through one state of five words. The file hash deals 8-byte words out to four
 * lanes, then folds the lanes into one value that starts from the size. Reading a file gives its
 * failure as text, and empty text when all went well.
 */
#include "digests.h"

#include "outputs.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

namespace {

std::string why(const std::string &what, const std::string &name)
{
    return "can't " + what + " " + name + ": " + std::strerror(errno);
}

// Mixes one word into one of four lanes, so that the lanes run side by side.
void mix(std::uint64_t &lane, std::uint64_t word)
{
    // For a given word both steps can be undone, as the factor is odd, so two lanes that differ
    // still differ after equal words.
    lane = (lane ^ word) * 0x100000001b3ULL;
    lane ^= lane >> 29;
}

std::string hex_word(std::uint32_t word)
{
    char digits[9];
    std::snprintf(digits, sizeof digits, "%08lx", static_cast<unsigned long>(word));
    return digits;
}

std::uint32_t rotate(std::uint32_t value, int bits) { return (value << bits) | (value >> (32 - bits)); }

// One 64-byte block into the SHA-1 state.
void sha1_block(std::uint32_t state[5], const unsigned char *block)
{
    std::uint32_t w[80];
    // The words are big-endian. Each cast comes before its shift, since a byte of 0x80 or more
    // shifted by 24 would overflow an int.
    for (std::size_t i = 0; i < 16; i++)
        w[i] = std::uint32_t(block[4 * i]) << 24 | std::uint32_t(block[4 * i + 1]) << 16 |
               std::uint32_t(block[4 * i + 2]) << 8 | block[4 * i + 3];
    for (std::size_t i = 16; i < 80; i++)
        w[i] = rotate(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (std::size_t i = 0; i < 80; i++) {
        std::uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5a827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ed9eba1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8f1bbcdc;
        } else {
            f = b ^ c ^ d;
            k = 0xca62c1d6;
        }
        std::uint32_t next = rotate(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = rotate(b, 30);
        b = a;
        a = next;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

} // namespace

std::string sha1_hex(const std::string &bytes)
{
    std::uint32_t state[5] = {0x67452301, 0xefcdab89, 0x98badcfe, 0x10325476, 0xc3d2e1f0};
    std::string padded = bytes + '\x80';
    // Zeros up to 8 bytes short of a whole block, where the length goes: 3 bytes take 52 (3 + 1 +
    // 52 + 8 = 64), while 56 take 63 and fill two blocks.
    padded.append((119 - bytes.size() % 64) % 64, '\0');
    const std::uint64_t bits = std::uint64_t(bytes.size()) * 8;
    for (int shift = 56; shift >= 0; shift -= 8)
        padded += static_cast<char>(bits >> shift);
    for (std::size_t at = 0; at < padded.size(); at += 64)
        sha1_block(state, reinterpret_cast<const unsigned char *>(padded.data() + at));
    std::string digits;
    for (std::uint32_t word : state)
        digits += hex_word(word);
    return digits;
}

std::string index_array_name(const std::string &index, const std::string &name)
{
    return index + "_" + sha1_hex(name).substr(0, 16);
}

std::string read_file_facts(const std::string &path, file_facts &facts)
{
    // Asked before fopen, since opening a FIFO to read can wait for a writer.
    const file_kind kind = kind_of(path, facts.identity);
    if (kind == file_kind::folder)
        return path + " is a folder, not a file";
    if (kind == file_kind::stream)
        return path + " is not a regular file (a device, a FIFO or a socket)";
    std::FILE *in = std::fopen(path.c_str(), "rb");
    if (!in)
        return why("open", path);
    std::uint64_t lanes[4] = {0xcbf29ce484222325ULL, 1, 2, 3};
    // Left unset: every byte is read before it is used.
    const std::size_t buffer_size = 1 << 16;
    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[buffer_size]);
    unsigned char *block = buffer.get();
    // Whole groups of four words are mixed as they come; the bytes of a
    // group that a read cut short wait for the next, so the hash does not
    // hang on how the reads fall.
    std::size_t held = 0, got;
    facts.size = 0;
    // Fewer than 32 bytes are held here, so fread is never asked for 0 bytes.
    while ((got = std::fread(block + held, 1, buffer_size - held, in)) > 0) {
        facts.size += got;
        held += got;
        std::size_t whole = held / 32 * 32;
        for (std::size_t at = 0; at < whole; at += 32)
            for (std::size_t lane = 0; lane < 4; lane++) {
                std::uint64_t word;
                std::memcpy(&word, block + at + 8 * lane, 8);
                mix(lanes[lane], word);
            }
        // Where whole is 0 the bytes move onto themselves, which memcpy does not allow.
        std::memmove(block, block + whole, held - whole);
        held -= whole;
    }
    // The last bytes, at most 31, go in one by one with bit 8 set, so a zero byte is mixed as 256.
    for (std::size_t at = 0; at < held; at++)
        mix(lanes[at % 4], block[at] | 0x100U);
    bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed)
        return why("read", path);
    facts.hash = facts.size;
    for (std::uint64_t lane : lanes)
        mix(facts.hash, lane);
    return "";
}

