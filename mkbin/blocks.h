// The buffers of a conversion, and the pieces its fast paths move bytes
// in, which may reach past a buffer's last byte.
#ifndef MKBIN_MKBIN_BLOCKS_H
#define MKBIN_MKBIN_BLOCKS_H

#include <algorithm>
#include <cstddef>
#include <cstring>

// Bytes that a run or record puts are moved in fixed-size pieces where
// they are short: runs of one kind in pieces of short_run_copy, records
// among others of changing kinds in pieces of changing_copy, or of
// kind_copy where their kinds turn regularly. Counts are loaded as 32
// bits and fields as 64, wherever they stand.
constexpr std::size_t short_run_copy = 16;
constexpr std::size_t changing_copy = 32;
constexpr std::size_t kind_copy = 64;
constexpr std::size_t run_slack = std::max({short_run_copy, changing_copy, kind_copy});

// A buffer of `size` bytes with `run_slack` spare bytes behind them: the
// one rule that lets the code above reach past a buffer's last byte. Such
// code may read up to `run_slack` bytes past the bytes that a buffer
// holds, and write up to as many past what it means to write; what it
// writes there, the next write or nothing covers. Spare bytes that may be
// read are kept zero (slack_zeroed), so that a read past the end sees no
// stale or undefined byte.
template <std::size_t size>
struct slack_block {
    unsigned char bytes[size + run_slack];
};

// Zeroes the `run_slack` bytes behind the first `used` of `block`.
template <std::size_t size>
void slack_zeroed(slack_block<size> &block, std::size_t used)
{
    std::memset(block.bytes + used, 0, run_slack);
}

#endif
